#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "link/transport.h"

namespace qvb::link {

// The TCP server link: the reader connects to us. One reader at a time:
// while one is connected, every further connection is closed at once, and
// a connection from any address but TCPPeerAddr (when set) is closed before
// a byte of it is read. The reader leaving ends the link, as a pulled cable
// does on the serial port.
class TcpServerTransport final : public Transport {
public:
    // The bytes the reader sent are moved into the receive ring in chunks of
    // at most this many, all of them on each read event.
    static constexpr int kReadCap = 256;

    TcpServerTransport(TransportSink& sink, quint16 port, TcpServerAddresses addresses = {});
    ~TcpServerTransport() override;

    bool Open(const SerialSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return server_.isListening(); }
    int64_t Write(const QByteArray& bytes) override;

    int ActiveConnections() const { return peer_ != nullptr ? 1 : 0; }
    quint16 ListenPort() const { return server_.serverPort(); }
    QHostAddress ListenAddress() const { return server_.serverAddress(); }

    // A connection the listener has accepted, handed over with its ownership.
    // Public so that a fuzzer can hand in sockets of its own.
    void TakeConnection(QTcpSocket* socket);

private:
    void AcceptPendingConnections();
    // The reason a connection is refused, empty when it may become the peer.
    QString RefusalReason(const QTcpSocket& socket) const;
    void Refuse(QTcpSocket* socket, const QString& reason);
    void TakePeerBytes();
    // The peer has gone: forgotten, and the link is down.
    void ForgetPeer();
    void DropPeer();

    TransportSink& sink_;
    quint16 port_;
    TcpServerAddresses addresses_;
    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
    // A refusal is logged once until the next reader connects or leaves, so
    // that a client connecting in a loop cannot fill the log.
    bool refusalLogged_ = false;
};

}  // namespace qvb::link
