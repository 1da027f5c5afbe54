// CPU share of a 10 s response wait for a board that never answers, on the
// real event loop with the 50 ms receive tick running: the wait must not spin
// a core. Usage: qvb_wait_cpu [runs] (default 3); the median run is judged.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_report.h"
#include "bench/silent_message_boxes.h"
#include "core/process_cpu.h"
#include "core/qt_host.h"
#include "link/memory_link.h"

namespace {

constexpr uint32_t kWaitMs = 10000;

// One silent wait; returns its CPU share in percent of one core.
double SilentWaitShare(qvb::link::LinkEngine& engine) {
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = qvb::ProcessCpuSeconds();
    const bool answered = engine.WaitResponseKind(qvb::link::kKindAck, kWaitMs);
    const double cpu = qvb::ProcessCpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    const double share = 100.0 * cpu / elapsed;
    std::printf("silent wait: answered %d, wall %.3f s, cpu %.4f s, share %.3f %%\n",
                answered ? 1 : 0, elapsed, cpu, share);
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qvb::link;
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qvb::QtHost host;
    qvb::bench::SilentMessageBoxes boxes;
    MemoryLink link(host, boxes);
    host.StartReceiveTick([&] { link.engine.ReceiveTick(); });

    std::vector<double> shares;
    for (int i = 0; i < runs; ++i) {
        shares.push_back(SilentWaitShare(link.engine));
    }
    return qvb::bench::ReportFigure("CPU share of a silent 10 s wait", qvb::bench::Median(shares),
                                    "%", qvb::bench::Goal::Below, 0.5);
}
