/*
 * Adds the kernel and user time of the current process, and gives 0.0 when the system does not
 * report them.
 */
#include <windows.h>

#include <cstdint>

#include "core/process_cpu.h"

namespace qvb {

double ProcessCpuSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0.0;
    }
    // FILETIME counts 100 ns steps.
    const auto seconds = [](const FILETIME& t) {
        // The two 32-bit halves join into one count: 25,000,000 steps / 1e7 = 2.5 seconds.
        return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace qvb
