#pragma once

#include <sys/resource.h>

namespace qvb::bench {

// Processor time (user + system) this process has used so far, in seconds.
// Children are not counted: a child the process waits for pays its own way.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace qvb::bench
