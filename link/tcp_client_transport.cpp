/*
 * Keeps one outgoing TCP connection, with active_ telling whether it is wanted. Open starts an
 * attempt and the socket's signals drive the rest: connecting and disconnecting clear the receive
 * state and set the link state, and received bytes go to the sink. An error aborts the socket and
 * arms the single-shot timer that calls Connect again. A close by the peer arms no timer.
 */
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
    QObject::connect(socket_.get(), &QTcpSocket::connected, [this] { MarkConnected(); });
    QObject::connect(socket_.get(), &QTcpSocket::disconnected, [this] { MarkDisconnected(); });
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred,
                     [this](QAbstractSocket::SocketError error) { ReportSocketError(error); });
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { TakeReceivedBytes(); });
}

TcpClientTransport::~TcpClientTransport() {
    // Destroying a connected socket emits disconnected, which would run MarkDisconnected on an
    // object being torn down.
    socket_->disconnect();
}

bool TcpClientTransport::Open(const SerialSettings&) {
    active_ = true;
    // A pending retry makes the attempt itself, and a socket that is connecting or connected is
    // left alone.
    if (socket_->state() == QAbstractSocket::UnconnectedState && !retry_.isActive()) {
        Connect();
    }
    return true;
}

void TcpClientTransport::Close() {
    // With active_ false, neither a late timeout nor a socket error starts a new attempt.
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

void TcpClientTransport::MarkConnected() {
    sink_.ResetReceive();
    sink_.WriteLog(QStringLiteral("ClientSocket1Connect00"), LogLine::Diagnostic);
    sink_.SetLinkState(LinkState::Up);
}

void TcpClientTransport::MarkDisconnected() {
    sink_.ResetReceive();
    sink_.WriteLog(QStringLiteral("ClientSocket1Disconnect00"), LogLine::Diagnostic);
    sink_.SetLinkState(LinkState::Down);
}

void TcpClientTransport::ReportSocketError(QAbstractSocket::SocketError error) {
    // The peer closing the connection is an orderly disconnect, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        return;
    }
    // Brings the socket back to the unconnected state, which connectToHost needs when the timer
    // fires.
    socket_->abort();
    sink_.WriteLog(QStringLiteral("ClientSocket1Error"), LogLine::Diagnostic);
    if (active_) {
        retry_.start();
    }
}

void TcpClientTransport::TakeReceivedBytes() {
    if (DrainSocket(*socket_, kReadCap, sink_) == DrainResult::RingFull) {
        // Logged before the abort, which clears the peer address.
        sink_.WriteLog(RingFullDropText(socket_->peerAddress()), LogLine::Always);
        socket_->abort();  // reports the disconnect
    }
}

}  // namespace qvb::link
