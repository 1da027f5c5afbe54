#pragma once

#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include "link/transport.h"

namespace qvb::link {

// The TCP client link: we connect to the reader. Errors never
// reach the user: each one drops the connection and starts a new attempt.
// A reader that floods the receive ring is dropped; the link is then down
// until the next open.
class TcpClientTransport final : public Transport {
public:
    // The bytes the reader sent are moved into the receive ring in chunks of
    // at most this many, all of them on each read event.
    static constexpr int kReadCap = 1024;
    // Pause before a new attempt after an error, so that a refused connection
    // retries at a steady pace instead of spinning a core.
    static constexpr int kDefaultRetryDelayMs = 1000;

    // socket: the connection to use, a new QTcpSocket when none is given (a
    // fuzzer hands in one of its own).
    TcpClientTransport(TransportSink& sink, QString address, quint16 port,
                       int retryDelayMs = kDefaultRetryDelayMs,
                       std::unique_ptr<QTcpSocket> socket = nullptr);
    ~TcpClientTransport() override;

    bool Open(const SerialSettings& settings) override;
    void Close() override;
    // Active: connecting or connected.
    bool IsOpen() const override { return active_; }
    int64_t Write(const QByteArray& bytes) override;

private:
    void Connect();
    void MarkConnected();
    void MarkDisconnected();
    void ReportSocketError(QAbstractSocket::SocketError error);
    void TakeReceivedBytes();

    TransportSink& sink_;
    QString address_;
    quint16 port_;
    std::unique_ptr<QTcpSocket> socket_;
    QTimer retry_;
    bool active_ = false;
};

}  // namespace qvb::link
