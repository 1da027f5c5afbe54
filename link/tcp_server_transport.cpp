/*
 * Listens for the reader and carries the bytes of one connection at a time. An accepted socket
 * goes to TakeConnection, which refuses it or makes it peer_; its read events then feed the sink.
 * However a peer ends while the transport lives, ForgetPeer clears peer_ and reports the link
 * down. A timer drops a new peer unless NoteGoodFrame stops it in time, and the address remembered
 * there spares later connections from the timer.
 */
#include "link/tcp_server_transport.h"

#include <QDir>

#include "link/socket_receive.h"

namespace qvb::link {

namespace {

// A host name is not looked up: the listener and the peer check compare
// addresses, and a name would stand for whatever the resolver says that day.
QString NotAnAddressText(const char* key, const QString& value, const QString& settingsFile) {
    return QStringLiteral(
               "設定値がアドレスではありません: %1=%2（IPv4またはIPv6のアドレスのみ指定できます"
               "）。TCP接続を待ち受けません（設定ファイル: %3）。")
        .arg(QLatin1String(key), value, QDir::toNativeSeparators(settingsFile));
}

// An empty setting passes because it means no restriction. A host name fails: QHostAddress parses
// addresses only and stays null for other text.
bool IsAddressOrEmpty(const QString& setting) {
    return setting.isEmpty() || !QHostAddress(setting).isNull();
}

// A line about a client: what was done, to whom, and why.
QString PeerEventText(const QString& what, const QHostAddress& peer, const QString& reason) {
    return what + QStringLiteral(": ") + PeerText(peer) + QStringLiteral("（") + reason +
           QStringLiteral("）");
}

// A dual-stack listener reports an IPv4 peer as an IPv4-mapped IPv6 address. The conversion lets
// it match the plain IPv4 form, as written in TCPPeerAddr.
bool SameHost(const QHostAddress& a, const QHostAddress& b) {
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

}  // namespace

TcpServerTransport::TcpServerTransport(TransportSink& sink, quint16 port,
                                       TcpServerAddresses addresses, int firstFrameLimitMs)
    : sink_(sink), port_(port), addresses_(std::move(addresses)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { AcceptPendingConnections(); });
    firstFrameLimit_.setSingleShot(true);
    firstFrameLimit_.setInterval(firstFrameLimitMs);
    QObject::connect(&firstFrameLimit_, &QTimer::timeout, [this, firstFrameLimitMs] {
        // Divided as a double, so that a limit of 1500 ms reads 1.5 and not 1.
        DropPeerFor(QStringLiteral("%1秒以内に有効なフレームを受信しませんでした")
                        .arg(firstFrameLimitMs / 1000.0));
    });
}

TcpServerTransport::~TcpServerTransport() {
    // The handlers are cut first, since deleting a connected socket emits disconnected and would
    // run ForgetPeer in the middle of the deletion. The peer has no parent, so it is deleted by
    // hand.
    server_.disconnect();
    if (peer_ != nullptr) {
        peer_->disconnect();
        delete peer_;
    }
}

// The listener binds where TCPListenAddr says, every interface when it is
// empty. A setting that is not an address is not replaced by every interface
// or by any peer: the link then stays down and the log says why.
bool TcpServerTransport::Open(const SerialSettings&) {
    if (server_.isListening()) {
        return true;
    }
    if (!IsAddressOrEmpty(addresses_.listen)) {
        sink_.WriteLog(
            NotAnAddressText("TCPListenAddr", addresses_.listen, addresses_.settingsFile),
            LogLine::Always);
        return false;
    }
    if (!IsAddressOrEmpty(addresses_.peer)) {
        sink_.WriteLog(NotAnAddressText("TCPPeerAddr", addresses_.peer, addresses_.settingsFile),
                       LogLine::Always);
        return false;
    }
    const QHostAddress listen = addresses_.listen.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                            : QHostAddress(addresses_.listen);
    if (!server_.listen(listen, port_)) {
        return false;
    }
    sink_.WriteLog(QStringLiteral("ServerSocket1Listen"), LogLine::Diagnostic);
    return true;
}

void TcpServerTransport::Close() {
    // Closing the server only ends the listening; an accepted connection would live on, so the
    // peer is dropped separately.
    DropPeer();
    server_.close();
}

int64_t TcpServerTransport::Write(const QByteArray& bytes) {
    return peer_ != nullptr ? peer_->write(bytes) : -1;
}

void TcpServerTransport::AcceptPendingConnections() {
    // Several connections may be waiting when the signal arrives, so they are taken until none is
    // left.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The socket is ours from here on; the server must not delete it with itself.
        socket->setParent(nullptr);
        TakeConnection(socket);
    }
}

void TcpServerTransport::TakeConnection(QTcpSocket* socket) {
    // This must come before RefusalReason, which refuses every newcomer while peer_ is set.
    // DropPeerFor clears peer_ at once, so the new socket is then judged by the TCPPeerAddr rule
    // alone.
    if (peer_ != nullptr && SameHost(peer_->peerAddress(), socket->peerAddress())) {
        DropPeerFor(QStringLiteral("同じアドレスから新しい接続がありました"));
    }
    const QString reason = RefusalReason(*socket);
    if (!reason.isEmpty()) {
        Refuse(socket, reason);
        return;
    }
    peer_ = socket;
    refusalLogged_ = false;
    socket->setReadBufferSize(kSocketReadBufferBytes);
    socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    if (!SameHost(readerAddress_, socket->peerAddress())) {
        firstFrameLimit_.start();
    }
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
        !SameHost(QHostAddress(addresses_.peer), socket.peerAddress())) {
        return QStringLiteral("TCPPeerAddrに設定した%1以外のアドレスです").arg(addresses_.peer);
    }
    return {};
}

// Ends the socket without touching peer_ or the link state, so a refused client does not disturb a
// connected reader.
void TcpServerTransport::Refuse(QTcpSocket* socket, const QString& reason) {
    if (!refusalLogged_) {
        refusalLogged_ = true;
        sink_.WriteLog(
            PeerEventText(QStringLiteral("TCP接続を拒否しました"), socket->peerAddress(), reason),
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
        // The line needs the peer's address, so it is written before DropPeer clears peer_.
        sink_.WriteLog(RingFullDropText(peer_->peerAddress()), LogLine::Always);
        DropPeer();
    }
}

// Reached from the socket's disconnected signal or directly from DropPeer. The null check makes a
// repeated call harmless, so the link is reported down once per peer.
void TcpServerTransport::ForgetPeer() {
    if (peer_ == nullptr) {
        return;
    }
    // A limit left running would go on to drop the next peer before its own time was up.
    firstFrameLimit_.stop();
    peer_->disconnect();
    // This may be running inside the socket's own disconnected signal, so the deletion is left to
    // the event loop.
    peer_->deleteLater();
    peer_ = nullptr;
    refusalLogged_ = false;
    sink_.WriteLog(QStringLiteral("ServerSocket1ClientDisconnect"), LogLine::Diagnostic);
    sink_.SetLinkState(LinkState::Down);
}

void TcpServerTransport::NoteGoodFrame() {
    // Stopping an idle timer does nothing, so this can be called for every good frame, not just
    // the first.
    firstFrameLimit_.stop();
    if (peer_ != nullptr) {
        readerAddress_ = peer_->peerAddress();
    }
}

void TcpServerTransport::DropPeerFor(const QString& reason) {
    if (peer_ == nullptr) {
        return;
    }
    sink_.WriteLog(
        PeerEventText(QStringLiteral("TCP接続を切断しました"), peer_->peerAddress(), reason),
        LogLine::Always);
    DropPeer();
}

void TcpServerTransport::DropPeer() {
    if (peer_ != nullptr) {
        // With the handlers cut, the abort cannot call ForgetPeer through the disconnected signal;
        // the direct call below does the clean-up once, before DropPeer returns.
        peer_->disconnect();
        peer_->abort();
        ForgetPeer();
    }
}

}  // namespace qvb::link
