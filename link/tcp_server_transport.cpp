#include "link/tcp_server_transport.h"

#include "link/socket_receive.h"

namespace qvb::link {

TcpServerTransport::TcpServerTransport(TransportSink& sink, quint16 port,
                                       TcpServerAddresses addresses)
    : sink_(sink), port_(port), addresses_(std::move(addresses)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { OnNewConnections(); });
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
        sink_.AddLog(QStringLiteral("TCPListenAddr がアドレスではありません: ") + addresses_.listen,
                     1);
        return false;
    }
    if (!server_.listen(listen, port_)) {
        return false;
    }
    sink_.AddLog(QStringLiteral("ServerSocket1Listen"), 0);
    return true;
}

void TcpServerTransport::Close() {
    DropPeer();
    server_.close();
}

int64_t TcpServerTransport::Write(const QByteArray& bytes) {
    return peer_ != nullptr ? peer_->write(bytes) : -1;
}

void TcpServerTransport::OnNewConnections() {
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
    QObject::connect(socket, &QTcpSocket::readyRead, [this] { OnPeerRead(); });
    QObject::connect(socket, &QTcpSocket::disconnected, [this] { OnPeerDisconnect(); });
    sink_.AddLog(QStringLiteral("ServerSocket1ClientConnect"), 0);
    sink_.AddLog(QStringLiteral("ActiveConnections: ") + QString::number(ActiveConnections()), 0);
    sink_.SetConnected(1);
}

QString TcpServerTransport::RefusalReason(const QTcpSocket& socket) const {
    if (peer_ != nullptr) {
        return QStringLiteral("接続中のリーダーがあります");
    }
    if (!addresses_.peer.isEmpty() &&
        !QHostAddress(addresses_.peer)
             .isEqual(socket.peerAddress(), QHostAddress::ConvertV4MappedToIPv4)) {
        return QStringLiteral("TCPPeerAddr (") + addresses_.peer +
               QStringLiteral(") 以外のアドレスです");
    }
    return {};
}

void TcpServerTransport::Refuse(QTcpSocket* socket, const QString& reason) {
    if (!refusalLogged_) {
        refusalLogged_ = true;
        sink_.AddLog(QStringLiteral("TCP接続を拒否しました: ") + PeerText(socket->peerAddress()) +
                         QStringLiteral(" (") + reason + QStringLiteral(")"),
                     1);
    }
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

void TcpServerTransport::OnPeerRead() {
    if (peer_ == nullptr) {
        return;  // a late read event of a connection that has gone since
    }
    sink_.AddLog(QStringLiteral("ServerSocket1ClientRead"), 0);
    if (DrainSocket(*peer_, kReadCap, sink_) == DrainResult::RingFull) {
        sink_.AddLog(RingFullDropText(peer_->peerAddress()), 1);
        DropPeer();
    }
}

void TcpServerTransport::OnPeerDisconnect() {
    if (peer_ == nullptr) {
        return;
    }
    peer_->disconnect();
    peer_->deleteLater();
    peer_ = nullptr;
    refusalLogged_ = false;
    sink_.AddLog(QStringLiteral("ServerSocket1ClientDisconnect"), 0);
    sink_.SetConnected(0);
}

void TcpServerTransport::DropPeer() {
    if (peer_ != nullptr) {
        peer_->disconnect();
        peer_->abort();
        OnPeerDisconnect();
    }
}

}  // namespace qvb::link
