/*
 * Carries the reader link over loopback TCP, either listening for the PC or connecting out to it.
 * Both links hand received chunks to SimLink's callback from Qt's socket signals, so they need a
 * running event loop. Bytes written while no connection is up are discarded, not kept for the next
 * one.
 */
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

#include "sim/sim_link.h"

namespace qvb::sim {
namespace {

constexpr int kReconnectMs = 500;

class TcpServerLink final : public SimLink {
public:
    bool Listen(uint16_t port, QString* error) {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
        if (!server_.listen(QHostAddress(QHostAddress::LocalHost), port)) {
            *error = server_.errorString();
            return false;
        }
        return true;
    }
    uint16_t Port() const { return server_.serverPort(); }
    void Write(const QByteArray& bytes) override {
        if (client_ && client_->state() == QAbstractSocket::ConnectedState) {
            client_->write(bytes);
        }
    }

private:
    void Accept() {
        while (QTcpSocket* next = server_.nextPendingConnection()) {
            // The newest client wins. Deletion is deferred because the old socket may still have
            // events being handled.
            if (client_) {
                client_->deleteLater();
            }
            client_ = next;
            client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            Note(QStringLiteral("link client connected"));
            QObject::connect(client_, &QTcpSocket::readyRead,
                             [this, next] { Deliver(next->readAll()); });
        }
    }

    QTcpServer server_;
    QTcpSocket* client_ = nullptr;  // owned by server_
};

class TcpClientLink final : public SimLink {
public:
    TcpClientLink(QHostAddress host, uint16_t port) : host_(host), port_(port) {
        // Single shot, and restarted by each signal: a loss that reports both an error and a
        // disconnection still leads to one attempt, 500 ms after the last of them.
        retry_.setSingleShot(true);
        retry_.setInterval(kReconnectMs);
        QObject::connect(&retry_, &QTimer::timeout, [this] { Connect(); });
        Reconnect();
    }
    // The socket reports its own teardown as a disconnection; no retry then.
    ~TcpClientLink() override { socket_->disconnect(); }

    void Write(const QByteArray& bytes) override {
        if (socket_->state() == QAbstractSocket::ConnectedState) {
            socket_->write(bytes);
        }
    }

    void Reconnect() override {
        // False only for the first call, which comes from the constructor.
        if (socket_) {
            socket_->flush();
            // This is QObject::disconnect, which detaches the signal handlers; the TCP connection
            // itself stays up. Without it the old socket would go on delivering bytes and could
            // start the retry timer.
            socket_->disconnect();
            // Kept alive here because destroying a QTcpSocket closes its connection.
            abandoned_.push_back(std::move(socket_));
        }
        socket_ = std::make_unique<QTcpSocket>();
        QTcpSocket* socket = socket_.get();
        QObject::connect(socket, &QTcpSocket::readyRead,
                         [this, socket] { Deliver(socket->readAll()); });
        QObject::connect(socket, &QTcpSocket::connected, [this, socket] {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            Note(QStringLiteral("link connected"));
        });
        QObject::connect(socket, &QTcpSocket::disconnected, [this] { retry_.start(); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, [this] { retry_.start(); });
        Connect();
    }

private:
    void Connect() {
        // Returns the socket to the unconnected state, which connectToHost requires.
        socket_->abort();
        socket_->connectToHost(host_, port_);
    }

    QHostAddress host_;
    uint16_t port_;
    std::unique_ptr<QTcpSocket> socket_;
    // Connections left open by Reconnect, never read again.
    std::vector<std::unique_ptr<QTcpSocket>> abandoned_;
    QTimer retry_;
};

}  // namespace

std::unique_ptr<SimLink> OpenTcpServerLink(uint16_t port, QString* address, QString* error) {
    auto link = std::make_unique<TcpServerLink>();
    if (!link->Listen(port, error)) {
        return nullptr;
    }
    *address = QStringLiteral("127.0.0.1:%1").arg(link->Port());
    return link;
}

std::unique_ptr<SimLink> OpenTcpClientLink(const QString& hostPort, QString* address,
                                           QString* error) {
    // Splits at the last colon, so "::1:5000" gives host "::1" and port 5000.
    const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
    const QString hostText = hostPort.left(colon);
    bool ok = false;
    const uint port = hostPort.mid(colon + 1).toUInt(&ok);
    // QHostAddress parses numeric addresses only and does no name lookup, so "localhost" is
    // translated by hand. Any other name gives a null address, which the loopback check refuses.
    QHostAddress host(hostText == QLatin1String("localhost") ? QStringLiteral("127.0.0.1")
                                                             : hostText);
    if (colon < 0 || !ok || port == 0 || port > 0xFFFF) {
        *error = QStringLiteral("--tcp-client wants HOST:PORT, got '%1'").arg(hostPort);
        return nullptr;
    }
    if (!host.isLoopback()) {
        *error = QStringLiteral("--tcp-client: '%1' is not a loopback address").arg(hostText);
        return nullptr;
    }
    *address = QStringLiteral("%1:%2").arg(host.toString()).arg(port);
    return std::make_unique<TcpClientLink>(host, static_cast<uint16_t>(port));
}

}  // namespace qvb::sim
