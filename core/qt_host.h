#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "core/host.h"

namespace qvb {

// Production host over the Qt event loop.
class QtHost final : public Host {
public:
    QtHost();

    uint32_t TickMs() override;
    void Pump() override;
    void ProcessPending() override;
    void SleepMs(int ms) override;
    void HoldMs(int ms) override;
    void StartReceiveTick(std::function<void()> tick) override;
    void StopReceiveTick() override;
    bool ReceiveTickRunning() const override;

private:
    // Processes events, blocking at most ms when none are pending.
    void PumpAtMost(int ms);

    QElapsedTimer clock_;
    QTimer wake_;  // bounds the block in Pump so deadlines are still checked
    QTimer receiveTick_;
    std::function<void()> tick_;
};

}  // namespace qvb
