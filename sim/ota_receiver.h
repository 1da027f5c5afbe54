#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <functional>
#include <memory>
#include <optional>

#include "espota/ota_protocol.h"
#include "sim/board_model.h"
#include "sim/board_ota_socket.h"
#include "sim/scenario.h"

class QTcpSocket;

namespace qvb::sim {

// The board's OTA receiver, on loopback only: UDP invitation, optional
// password challenge, TCP connection back to the uploader, transfer with a
// byte count answered per read of at most kBoardReadBytes (counts run
// together, no separator), then the MD5 and image checks and "OK" or the
// error text. With the scenario's link model, answers and the connection
// back come a round trip late and the transfer runs at the model's pace.
class OtaReceiver : public QObject {
public:
    struct Hooks {
        std::function<bool()> accepting;  // true while the PC is on the access point
        std::function<void()> started;    // the uploader's connection is up
        std::function<void(const UploadOutcome&)> finished;
        std::function<void(const QString&)> trace;
    };

    OtaReceiver(const Scenario& scenario, Hooks hooks, QObject* parent = nullptr);
    ~OtaReceiver() override;

    // Binds the UDP port on 127.0.0.1; false with *error on failure.
    bool Listen(uint16_t port, QString* error);

    // Largest image the board's update partition takes.
    static constexpr int64_t kPartitionSize = 0x1E0000;

private:
    enum class Phase { Idle, WaitAuth, Connecting, Receiving, Stalled };

    void OnDatagram();
    void HandleInvitation(const ota::Invitation& invitation, const QHostAddress& from,
                          uint16_t fromPort);
    void HandleAuth(const ota::AuthAnswer& answer);
    void Reply(const QByteArray& text);
    int LinkRttMs() const;
    void ConnectBack();
    void OnRead(QByteArray chunk);
    void OnSilence();
    void Complete();
    void Abandon(const QString& why);
    QByteArray Verdict(std::optional<QByteArray>* version) const;
    void Trace(const QString& line) const;

    const Scenario& scenario_;
    Hooks hooks_;
    QUdpSocket udp_;
    QTimer silence_;
    std::unique_ptr<QTcpSocket> tcp_;
    std::unique_ptr<BoardOtaSocket> board_;  // on tcp_, so declared after it
    Phase phase_ = Phase::Idle;
    ota::Invitation invitation_;
    QHostAddress peer_;
    uint16_t peerPort_ = 0;
    QByteArray nonce_;
    QByteArray received_;
    QCryptographicHash md5_{QCryptographicHash::Md5};
    int silentSeconds_ = 0;
};

}  // namespace qvb::sim
