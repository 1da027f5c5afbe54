#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sim/board_model.h"
#include "sim/link_outage.h"
#include "sim/ota_receiver.h"
#include "sim/sim_link.h"

namespace qvb::sim {

// Runs the board model in real time: link bytes into the model, its answers
// out at their due times, and the OTA receiver reporting uploads to it.
class SimSession {
public:
    using TraceSink = std::function<void(const QString&)>;

    SimSession(const Scenario& scenario, std::unique_ptr<SimLink> link, TraceSink trace);

    bool StartOta(QString* error);
    // One line summing up the board's state, printed when the program stops.
    QString StateLine() const;

private:
    uint32_t Now() const { return static_cast<uint32_t>(clock_.elapsed()); }
    void Schedule(const std::vector<Output>& outputs);
    void SendDue();
    void FromPc(const QByteArray& bytes);
    void ReconnectIfDue();

    BoardModel model_;
    std::unique_ptr<SimLink> link_;
    TraceSink trace_;
    LinkOutage outage_;
    OtaReceiver receiver_;
    QElapsedTimer clock_;
    QTimer sendTimer_;
    // Due time (ms on clock_) -> bytes; equal times keep their order.
    std::multimap<qint64, QByteArray> pending_;
    int goodRequests_ = 0;
};

}  // namespace qvb::sim
