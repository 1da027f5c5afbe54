#pragma once

#include <cstdint>

#include "core/host.h"

namespace qvb {

// A start on the host's 32-bit tick and whether so many milliseconds have
// passed since (unsigned arithmetic, so the tick wrap is harmless). All waits
// of one owner share its start; the program keeps two owners (the main window
// and the link engine) so that an engine wait nested inside a write's wait
// never moves the outer start.
class Deadline {
public:
    explicit Deadline(Host& host) : host_(host) {}

    void Restart() { start_ = host_.TickMs(); }
    bool Passed(uint32_t ms) const { return static_cast<uint32_t>(host_.TickMs() - start_) >= ms; }

private:
    Host& host_;
    uint32_t start_ = 0;
};

}  // namespace qvb
