/*
 * Adds the user and system time that getrusage reports for this process, as fractional seconds.
 */
#include <sys/resource.h>

#include "core/process_cpu.h"

namespace qvb {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace qvb
