#pragma once

#include <cstdint>

#include "core/host.h"

namespace qvb {

// Millisecond deadline over the host's 32-bit tick. The program keeps two
// instances (main window and link engine) so an engine wait nested inside a
// write-driver wait never moves the outer deadline.
class TimerCheck {
public:
    enum Op { kStart = 0, kTest = 1 };

    explicit TimerCheck(Host& host) : host_(host) {}

    // op 0: remember now, result 1. op 1: 1 once at least ms have passed since
    // the start (unsigned arithmetic, so the tick wrap is harmless). Else 0.
    int operator()(int op, uint32_t ms);

private:
    Host& host_;
    uint32_t start_ = 0;
};

}  // namespace qvb
