// windows.h first: mmsystem.h relies on its types.
#include <windows.h>

#include <mmsystem.h>

#include "core/timer_resolution.h"

namespace qvb {

void RaiseTimerResolution() {
    // The finest period the system grants; never released, it ends with the process.
    (void)timeGetTime();
    for (UINT period = 1; period <= 1000; ++period) {
        if (timeBeginPeriod(period) != TIMERR_NOCANDO) {
            break;
        }
    }
}

}  // namespace qvb
