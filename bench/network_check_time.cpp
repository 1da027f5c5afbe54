// The network check before the upload, as the write runs it (facts read from
// this system, rules applied): it must not hold the write up. Timed against
// the simulator's address and a board's usual one, with the fixed PC port
// set; the median of the runs is judged.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

#include "bench/bench_report.h"
#include "core/qt_host.h"
#include "ota/network_check.h"
#include "ota/network_facts.h"
#include "ota/network_facts_wait.h"

namespace {

constexpr int kRuns = 7;
constexpr double kGoalMs = 300;
constexpr bool kNoStop = false;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qvb::QtHost host;
    std::vector<double> timesMs;
    for (int i = 0; i < kRuns; ++i) {
        for (uint32_t board : {0x7F000001u, 0xC0A80401u}) {
            const qvb::NetworkCheckTarget target{board, 40123, QStringLiteral("espota"), {}, {}};
            QElapsedTimer timer;
            timer.start();
            const qvb::GatheredNetworkFacts gathered =
                qvb::AwaitNetworkFacts(*qvb::ReadNetworkFacts(target), host, kNoStop);
            const qvb::NetworkCheckReport report = qvb::CheckGatheredFacts(target, gathered);
            timesMs.push_back(timer.nsecsElapsed() / 1e6);
            if (report.LogBlock().isEmpty()) {
                return 2;
            }
        }
    }
    return qvb::bench::ReportFigure("network check before the upload", qvb::bench::Median(timesMs),
                                    "ms", qvb::bench::Goal::Below, kGoalMs);
}
