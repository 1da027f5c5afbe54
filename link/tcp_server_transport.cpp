#include "link/tcp_server_transport.h"

#include <QTimer>

namespace qvb::link {

TcpServerTransport::TcpServerTransport(TransportSink& sink, quint16 port, QHostAddress bindAddress)
    : sink_(sink), port_(port), bindAddress_(std::move(bindAddress)) {
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { OnNewConnection(); });
}

TcpServerTransport::~TcpServerTransport() {
    server_.disconnect();
    for (QTcpSocket* socket : connections_) {
        socket->disconnect();
        delete socket;
    }
}

bool TcpServerTransport::Open(const SerialSettings&) {
    if (server_.isListening()) {
        return true;
    }
    if (!server_.listen(bindAddress_, port_)) {
        return false;
    }
    sink_.AddLog(QStringLiteral("ServerSocket1Listen"), 0);
    return true;
}

void TcpServerTransport::Close() {
    while (!connections_.isEmpty()) {
        QTcpSocket* socket = connections_.back();
        socket->disconnect();
        socket->abort();
        OnClientDisconnect(socket);
    }
    server_.close();
}

int64_t TcpServerTransport::Write(const QByteArray& bytes) {
    if (connections_.isEmpty()) {
        return -1;
    }
    return connections_.back()->write(bytes);
}

void TcpServerTransport::OnNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The socket is ours from here on; the server must not delete it with itself.
        socket->setParent(nullptr);
        connections_.append(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { OnClientRead(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected,
                         [this, socket] { OnClientDisconnect(socket); });
        sink_.AddLog(QStringLiteral("ServerSocket1ClientConnect"), 0);
        sink_.AddLog(QStringLiteral("ActiveConnections: ") + QString::number(ActiveConnections()),
                     0);
        sink_.SetConnected(1);
    }
}

void TcpServerTransport::OnClientDisconnect(QTcpSocket* socket) {
    if (!connections_.removeOne(socket)) {
        return;
    }
    socket->disconnect();
    socket->deleteLater();
    sink_.AddLog(QStringLiteral("ServerSocket1ClientDisconnect"), 0);
    sink_.SetConnected(0);
}

void TcpServerTransport::OnClientRead(QTcpSocket* socket) {
    if (!connections_.contains(socket)) {
        return;  // a repeat read event for a connection that has gone since
    }
    sink_.AddLog(QStringLiteral("ServerSocket1ClientRead"), 0);
    const QByteArray chunk = socket->read(kReadCap);
    if (!chunk.isEmpty()) {
        sink_.Enqueue(reinterpret_cast<const uint8_t*>(chunk.constData()),
                      static_cast<int>(chunk.size()));
    }
    // Qt signals new data only once; bytes left behind get their own read
    // event, as the socket layer would raise it again.
    if (socket->bytesAvailable() > 0) {
        QTimer::singleShot(0, socket, [this, socket] { OnClientRead(socket); });
    }
}

}  // namespace qvb::link
