#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "core/host.h"

namespace qvb {

// Host for tests: time is a number that moves only when the code under test
// pumps or sleeps. Each Pump runs what is due now, or else moves time forward
// by at most one millisecond (never past the next scheduled event), so every
// deadline is observed at its exact millisecond.
class VirtualHost final : public Host {
public:
    explicit VirtualHost(uint32_t startTick = 0) : now_(startTick) {}

    uint32_t TickMs() override { return now_; }
    void Pump() override;
    // Runs what is due now; time stands still.
    void ProcessPending() override { RunDue(); }
    void SleepMs(int ms) override;
    // Moves time on; what fell due meanwhile runs at the next pump, late.
    void HoldMs(int ms) override;
    void StartReceiveTick(std::function<void()> tick) override;
    void StopReceiveTick() override;
    bool ReceiveTickRunning() const override { return static_cast<bool>(tick_); }

    // Runs fn once, delayMs after now (0 = on the next Pump).
    void Schedule(uint32_t delayMs, std::function<void()> fn);
    // Total virtual milliseconds that have passed since construction.
    uint64_t ElapsedMs() const { return elapsed_; }
    uint64_t PumpCount() const { return pumps_; }

private:
    void RunDue();
    uint64_t NextDue() const;
    void Advance(uint64_t toElapsed);

    uint32_t now_;
    uint64_t elapsed_ = 0;
    uint64_t pumps_ = 0;
    uint64_t seq_ = 0;
    // Keyed by (due elapsed time, insertion order): equal times run in order.
    std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> events_;
    std::function<void()> tick_;
    uint64_t nextTick_ = 0;
};

}  // namespace qvb
