#pragma once

#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include "link/transport.h"

namespace qvb::link {

// The TCP client link: we connect to the reader. Errors never
// reach the user: each one drops the connection and starts a new attempt.
class TcpClientTransport final : public Transport {
public:
    // At most this many bytes are taken per read event; the rest raises the
    // event again.
    static constexpr int kReadCap = 1024;
    // Pause before a new attempt after an error, so that a refused connection
    // retries at a steady pace instead of spinning a core.
    static constexpr int kDefaultRetryDelayMs = 1000;

    TcpClientTransport(TransportSink& sink, QString address, quint16 port,
                       int retryDelayMs = kDefaultRetryDelayMs);
    ~TcpClientTransport() override;

    bool Open(const SerialSettings& settings) override;
    void Close() override;
    // Active: connecting or connected.
    bool IsOpen() const override { return active_; }
    int64_t Write(const QByteArray& bytes) override;

private:
    void Connect();
    void OnConnect();
    void OnDisconnect();
    void OnError(QAbstractSocket::SocketError error);
    void OnRead();

    TransportSink& sink_;
    QString address_;
    quint16 port_;
    QTcpSocket socket_;
    QTimer retry_;
    bool active_ = false;
};

}  // namespace qvb::link
