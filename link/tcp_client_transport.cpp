#include "link/tcp_client_transport.h"

#include "link/socket_receive.h"

namespace qvb::link {

TcpClientTransport::TcpClientTransport(TransportSink& sink, QString address, quint16 port,
                                       int retryDelayMs, std::unique_ptr<QTcpSocket> socket)
    : sink_(sink),
      address_(std::move(address)),
      port_(port),
      socket_(socket ? std::move(socket) : std::make_unique<QTcpSocket>()) {
    socket_->setReadBufferSize(kSocketReadBufferBytes);
    retry_.setSingleShot(true);
    retry_.setInterval(retryDelayMs);
    QObject::connect(&retry_, &QTimer::timeout, [this] { Connect(); });
    QObject::connect(socket_.get(), &QTcpSocket::connected, [this] { OnConnect(); });
    QObject::connect(socket_.get(), &QTcpSocket::disconnected, [this] { OnDisconnect(); });
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred,
                     [this](QAbstractSocket::SocketError error) { OnError(error); });
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { OnRead(); });
}

TcpClientTransport::~TcpClientTransport() {
    socket_->disconnect();
}

bool TcpClientTransport::Open(const SerialSettings&) {
    active_ = true;
    if (socket_->state() == QAbstractSocket::UnconnectedState && !retry_.isActive()) {
        Connect();
    }
    return true;
}

void TcpClientTransport::Close() {
    active_ = false;
    retry_.stop();
    socket_->abort();  // reports the disconnect when a connection was up
}

int64_t TcpClientTransport::Write(const QByteArray& bytes) {
    return socket_->write(bytes);
}

void TcpClientTransport::Connect() {
    if (active_) {
        socket_->connectToHost(address_, port_);
    }
}

void TcpClientTransport::OnConnect() {
    sink_.ResetReceive();
    sink_.AddLog(QStringLiteral("ClientSocket1Connect00"), 0);
    sink_.SetConnected(1);
}

void TcpClientTransport::OnDisconnect() {
    sink_.ResetReceive();
    sink_.AddLog(QStringLiteral("ClientSocket1Disconnect00"), 0);
    sink_.SetConnected(0);
}

void TcpClientTransport::OnError(QAbstractSocket::SocketError error) {
    // The peer closing the connection is an orderly disconnect, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        return;
    }
    socket_->abort();
    sink_.AddLog(QStringLiteral("ClientSocket1Error"), 0);
    if (active_) {
        retry_.start();
    }
}

void TcpClientTransport::OnRead() {
    if (DrainSocket(*socket_, kReadCap, sink_) == DrainResult::RingFull) {
        sink_.AddLog(RingFullDropText(socket_->peerAddress()), 1);
        socket_->abort();  // reports the disconnect
    }
}

}  // namespace qvb::link
