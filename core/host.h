#pragma once

#include <cstdint>
#include <functional>

namespace qvb {

// Everything that waits in this program waits through a Host, so that tests can
// replace wall-clock time with virtual time and run a 45 s wait in microseconds.
class Host {
public:
    virtual ~Host() = default;

    // 32-bit millisecond tick; wraps after about 49.7 days like GetTickCount.
    virtual uint32_t TickMs() = 0;
    // Processes pending events; when none are pending, blocks briefly for the next.
    virtual void Pump() = 0;
    // Processes the events already pending and returns at once: for showing a
    // dialog, where a Pump's block would only delay the work that follows.
    virtual void ProcessPending() = 0;
    // Waits ms milliseconds while events keep flowing.
    virtual void SleepMs(int ms) = 0;
    // Blocks ms milliseconds without handling events, so that input arriving
    // meanwhile (a child's output, byte by byte) is taken in one wake-up.
    virtual void HoldMs(int ms) = 0;

    // The main window's 50 ms receive tick.
    virtual void StartReceiveTick(std::function<void()> tick) = 0;
    virtual void StopReceiveTick() = 0;
    virtual bool ReceiveTickRunning() const = 0;

    static constexpr int kReceiveTickMs = 50;
};

}  // namespace qvb
