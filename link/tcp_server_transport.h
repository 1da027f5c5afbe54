#pragma once

#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include "link/transport.h"

namespace qvb::link {

// The TCP server link: the reader connects to us. Frames go to
// the connection accepted last; the engine's single fConnected flag follows
// every connect and every disconnect, whichever connection it was.
class TcpServerTransport final : public Transport {
public:
    // At most this many bytes are taken per read event; the rest raises the
    // event again.
    static constexpr int kReadCap = 256;

    // The reader may connect from anywhere on the network: all interfaces by
    // default.
    TcpServerTransport(TransportSink& sink, quint16 port,
                       QHostAddress bindAddress = QHostAddress::Any);
    ~TcpServerTransport() override;

    bool Open(const SerialSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return server_.isListening(); }
    int64_t Write(const QByteArray& bytes) override;

    int ActiveConnections() const { return static_cast<int>(connections_.size()); }
    quint16 ListenPort() const { return server_.serverPort(); }

private:
    void OnNewConnection();
    void OnClientDisconnect(QTcpSocket* socket);
    void OnClientRead(QTcpSocket* socket);

    TransportSink& sink_;
    quint16 port_;
    QHostAddress bindAddress_;
    QTcpServer server_;
    QList<QTcpSocket*> connections_;  // in order of acceptance
};

}  // namespace qvb::link
