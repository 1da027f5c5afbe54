// Measures the CPU time of a 10 s response wait for a board that never answers,
// on the real event loop with the 50 ms receive tick running. The wait must not
// spin a core. Prints the figures; exit code 1 when the share reaches 2 %.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "app/log/log_pane.h"
#include "app/log/qt_host.h"
#include "link/memory_transport.h"
#include "link/tcomx_dlg.h"

namespace {

class NoBoxes final : public qvb::MessageBoxes {
public:
    Answer Show(const Request&) override { return Answer::Ok; }
    void Beep() override {}
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qvb::link;
    QCoreApplication app(argc, argv);
    qvb::QtHost host;
    NoBoxes boxes;
    qvb::MemoryLogPane memo;
    LinkSeams seams{host, boxes, QString(), [](TransportSink& sink) {
                        return std::make_unique<MemoryTransport>(sink, nullptr);
                    }};
    TTComXDlg engine(nullptr, 0, 0, 0, QString(), kLinkSerial, 1, 0, 0, &memo, seams);
    host.StartTimer1([&] { engine.Timer1Tick(); });

    constexpr uint32_t kWaitMs = 10000;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = CpuSeconds();
    const std::clock_t clockBefore = std::clock();
    const bool answered = engine.WaitResponseKind(kKindAck, kWaitMs);
    const double cpu = CpuSeconds() - cpuBefore;
    const double clockCpu = static_cast<double>(std::clock() - clockBefore) / CLOCKS_PER_SEC;
    const double elapsed = wall.elapsed() / 1000.0;

    const double share = 100.0 * cpu / elapsed;
    std::printf(
        "wait result %d, wall %.3f s, cpu (getrusage) %.3f s, cpu (clock) %.3f s, "
        "share %.2f %%\n",
        answered ? 1 : 0, elapsed, cpu, clockCpu, share);
    return share < 2.0 ? 0 : 1;
}
