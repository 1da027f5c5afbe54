#include "core/utils.h"

namespace qvb {

// Timers on these systems already run at millisecond resolution.
void RaiseTimerResolution() {}

}  // namespace qvb
