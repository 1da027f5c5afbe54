/*
 * Simulates time and runs callbacks in step with it. Pump, SleepMs and HoldMs move the clock
 * through Advance; RunDue then calls the receive tick and the scheduled events whose time has
 * come. Due times are kept in elapsed_, which has 64 bits, so a wrap of the 32-bit now_ does not
 * disturb their order.
 */
#include "core/virtual_host.h"

#include <algorithm>
#include <vector>

namespace qvb {

void VirtualHost::RunDue() {
    // The receive tick first, then scheduled events, each only once per call so that an
    // event rescheduling itself at delay 0 cannot starve time.
    if (tick_ && nextTick_ <= elapsed_) {
        nextTick_ = elapsed_ + kReceiveTickMs;
        // Called through a copy, because the callback may stop or replace tick_ while it runs.
        auto tick = tick_;
        tick();
    }
    // Due events leave the map before the first one runs, so whatever they schedule waits for the
    // next call.
    std::vector<std::function<void()>> due;
    while (!events_.empty() && events_.begin()->first.first <= elapsed_) {
        due.push_back(std::move(events_.begin()->second));
        events_.erase(events_.begin());
    }
    for (auto& fn : due) {
        fn();
    }
}

uint64_t VirtualHost::NextDue() const {
    uint64_t next = UINT64_MAX;
    if (!events_.empty()) {
        next = events_.begin()->first.first;
    }
    if (tick_) {
        next = std::min(next, nextTick_);
    }
    return next;
}

void VirtualHost::Pump() {
    ++pumps_;
    if (NextDue() > elapsed_) {
        Advance(std::min(NextDue(), elapsed_ + 1));
    }
    RunDue();
}

void VirtualHost::SleepMs(int ms) {
    const uint64_t until = elapsed_ + static_cast<uint64_t>(std::max(ms, 0));
    RunDue();
    while (elapsed_ < until) {
        // Jumps straight to the next due time, but by at least 1 ms, so an event rescheduling
        // itself at delay 0 cannot hold the loop. With until 100 and an event due at 30, time goes
        // to 30, then 100.
        Advance(std::min(until, std::max(NextDue(), elapsed_ + 1)));
        RunDue();
    }
}

void VirtualHost::HoldMs(int ms) {
    Advance(elapsed_ + static_cast<uint64_t>(std::max(ms, 0)));
}

void VirtualHost::Advance(uint64_t toElapsed) {
    now_ += static_cast<uint32_t>(toElapsed - elapsed_);
    elapsed_ = toElapsed;
}

void VirtualHost::StartReceiveTick(std::function<void()> tick) {
    tick_ = std::move(tick);
    nextTick_ = elapsed_ + kReceiveTickMs;
}

void VirtualHost::StopReceiveTick() {
    tick_ = nullptr;
}

void VirtualHost::Schedule(uint32_t delayMs, std::function<void()> fn) {
    events_.emplace(std::make_pair(elapsed_ + delayMs, seq_++), std::move(fn));
}

}  // namespace qvb
