/*
 * Restartable deadline: kStart stores the host's tick, and kTest compares the time since then with
 * ms.
 */
#include "core/timer_check.h"

namespace qvb {

int TimerCheck::operator()(int op, uint32_t ms) {
    switch (op) {
        case kStart:
            start_ = host_.TickMs();
            return 1;
        case kTest:
            return static_cast<uint32_t>(host_.TickMs() - start_) >= ms ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace qvb
