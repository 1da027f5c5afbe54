// The simulator's link model's own limits for an image, at its default knobs
// and the round-trip times given: what an uploader with no cost of its own
// takes, streaming and lock-step, and the plain bound size / min(link rate,
// flash rate, window / RTT), which ignores how the flash writes hold the
// window shut. One line per RTT, for bench/ota_link_bench.py:
//   rtt_ms<TAB>streaming_us<TAB>lock_step_us<TAB>plain_bound_us
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sim/ideal_uploads.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SIZE RTT_MS...\n", argv[0]);
        return 2;
    }
    const int64_t size = std::atoll(argv[1]);
    constexpr int64_t kLockStepChunk = 1024;  // the public espota.py's chunk
    for (int i = 2; i < argc; ++i) {
        qvb::sim::LinkKnobs knobs;
        knobs.rttUs = std::atoll(argv[i]) * 1000;
        const double bytesPerUs =
            std::min({knobs.linkRateKbps / 8000.0, knobs.flashRateKbps / 8000.0,
                      knobs.rttUs ? static_cast<double>(knobs.windowBytes) / knobs.rttUs : 1e18});
        std::printf("%s\t%lld\t%lld\t%.0f\n", argv[i],
                    static_cast<long long>(qvb::sim::StreamingUploadUs(knobs, size)),
                    static_cast<long long>(qvb::sim::LockStepUploadUs(knobs, size, kLockStepChunk)),
                    size / bytesPerUs);
    }
    return 0;
}
