#include "link/tcp_server_transport.h"

#include "link/socket_receive.h"

namespace qvb::link {

TcpServerTransport::TcpServerTransport(TransportSink& sink, quint16 port,
                                       TcpServerAddresses addresses)
    : sink_(sink), port_(port), addresses_(std::move(addresses)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { AcceptPendingConnections(); });
}

TcpServerTransport::~TcpServerTransport() {
    server_.disconnect();
    if (peer_ != nullptr) {
        peer_->disconnect();
        delete peer_;
    }
}

// The listener binds where TCPListenAddr says, every interface when it is
// empty. An address that is not one is not replaced by every interface: the
// link then stays down and the log says why.
bool TcpServerTransport::Open(const SerialSettings&) {
    if (server_.isListening()) {
        return true;
    }
    const QHostAddress listen = addresses_.listen.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                            : QHostAddress(addresses_.listen);
    if (listen.isNull()) {
        sink_.WriteLog(
            QStringLiteral("TCPListenAddrがアドレスではありません: ") + addresses_.listen,
            LogLine::Always);
        return false;
    }
    if (!server_.listen(listen, port_)) {
        return false;
    }
    sink_.WriteLog(QStringLiteral("ServerSocket1Listen"), LogLine::Diagnostic);
    return true;
}

void TcpServerTransport::Close() {
    DropPeer();
    server_.close();
}

int64_t TcpServerTransport::Write(const QByteArray& bytes) {
    return peer_ != nullptr ? peer_->write(bytes) : -1;
}

void TcpServerTransport::AcceptPendingConnections() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The socket is ours from here on; the server must not delete it with itself.
        socket->setParent(nullptr);
        TakeConnection(socket);
    }
}

void TcpServerTransport::TakeConnection(QTcpSocket* socket) {
    const QString reason = RefusalReason(*socket);
    if (!reason.isEmpty()) {
        Refuse(socket, reason);
        return;
    }
    peer_ = socket;
    refusalLogged_ = false;
    socket->setReadBufferSize(kSocketReadBufferBytes);
    QObject::connect(socket, &QTcpSocket::readyRead, [this] { TakePeerBytes(); });
    QObject::connect(socket, &QTcpSocket::disconnected, [this] { ForgetPeer(); });
    sink_.WriteLog(QStringLiteral("ServerSocket1ClientConnect"), LogLine::Diagnostic);
    sink_.WriteLog(QStringLiteral("ActiveConnections: ") + QString::number(ActiveConnections()),
                   LogLine::Diagnostic);
    sink_.SetLinkState(LinkState::Up);
}

QString TcpServerTransport::RefusalReason(const QTcpSocket& socket) const {
    if (peer_ != nullptr) {
        return QStringLiteral("接続中のリーダーがあります");
    }
    if (!addresses_.peer.isEmpty() &&
        !QHostAddress(addresses_.peer)
             .isEqual(socket.peerAddress(), QHostAddress::ConvertV4MappedToIPv4)) {
        return QStringLiteral("TCPPeerAddrに設定した%1以外のアドレスです").arg(addresses_.peer);
    }
    return {};
}

void TcpServerTransport::Refuse(QTcpSocket* socket, const QString& reason) {
    if (!refusalLogged_) {
        refusalLogged_ = true;
        sink_.WriteLog(QStringLiteral("TCP接続を拒否しました: ") + PeerText(socket->peerAddress()) +
                           QStringLiteral("（") + reason + QStringLiteral("）"),
                       LogLine::Always);
    }
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

void TcpServerTransport::TakePeerBytes() {
    if (peer_ == nullptr) {
        return;  // a late read event of a connection that has gone since
    }
    sink_.WriteLog(QStringLiteral("ServerSocket1ClientRead"), LogLine::Diagnostic);
    if (DrainSocket(*peer_, kReadCap, sink_) == DrainResult::RingFull) {
        sink_.WriteLog(RingFullDropText(peer_->peerAddress()), LogLine::Always);
        DropPeer();
    }
}

void TcpServerTransport::ForgetPeer() {
    if (peer_ == nullptr) {
        return;
    }
    peer_->disconnect();
    peer_->deleteLater();
    peer_ = nullptr;
    refusalLogged_ = false;
    sink_.WriteLog(QStringLiteral("ServerSocket1ClientDisconnect"), LogLine::Diagnostic);
    sink_.SetLinkState(LinkState::Down);
}

void TcpServerTransport::DropPeer() {
    if (peer_ != nullptr) {
        peer_->disconnect();
        peer_->abort();
        ForgetPeer();
    }
}

}  // namespace qvb::link
