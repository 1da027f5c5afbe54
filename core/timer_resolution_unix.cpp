#include "core/timer_resolution.h"

namespace qvb {

// Timers on these systems already run at millisecond resolution.
void RaiseTimerResolution() {}

}  // namespace qvb
