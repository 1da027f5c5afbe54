#include "core/qt_host.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/deadline.h"
#include "core/process_cpu.h"
#include "tests/support/under_wine.h"

namespace qvb {
namespace {

// A pumped wait for a silent peer must sleep in the event dispatcher, not spin.
TEST(QtHost, PumpedWaitDoesNotSpinACore) {
    if (test::UnderWine()) {
        GTEST_SKIP() << "Wine spends 1 to 5 ms of processor time on each start and stop of "
                        "the multimedia timer behind a short Qt::PreciseTimer (README, Windows)";
    }
    QtHost host;
    Deadline deadline(host);
    const double cpuStart = ProcessCpuSeconds();
    deadline.Restart();
    while (!deadline.Passed(1000)) {
        host.Pump();
    }
    const double cpuMs = 1000.0 * (ProcessCpuSeconds() - cpuStart);
    RecordProperty("cpu_ms_per_1000ms_wait", static_cast<int>(cpuMs));
    EXPECT_LT(cpuMs, 100.0);  // under 10 % even on a loaded machine; idle it is far below 2 %
}

// Each wake-up of a silent wait is a context switch, which on a virtual
// machine costs a tenth of a millisecond: a wait must wake about once per
// receive tick, whether that tick runs or not, and still end on time.
TEST(QtHost, SilentWaitWakesAboutOncePerTickAndEndsOnTime) {
    for (const bool tickRunning : {true, false}) {
        SCOPED_TRACE(tickRunning ? "receive tick running" : "receive tick stopped");
        QtHost host;
        if (tickRunning) {
            host.StartReceiveTick([] {});
        }
        Deadline deadline(host);
        deadline.Restart();
        const uint32_t start = host.TickMs();
        int wakes = 0;
        while (!deadline.Passed(1000)) {
            host.Pump();
            ++wakes;
        }
        const uint32_t waited = host.TickMs() - start;
        host.StopReceiveTick();
        EXPECT_LE(wakes, 30);  // 20 ticks in a second, with room for a late one
        EXPECT_GE(wakes, 15);  // it still wakes, so a deadline is noticed
        EXPECT_LT(waited, 1000u + 2 * Host::kReceiveTickMs);
    }
}

// A sleep shorter than a tick ends at its own time, not at the next wake.
TEST(QtHost, ShortSleepEndsAtItsOwnTime) {
    QtHost host;
    host.StartReceiveTick([] {});
    uint32_t best = UINT32_MAX;
    for (int run = 0; run < 3; ++run) {  // the best of three: a busy machine adds delay
        const uint32_t start = host.TickMs();
        host.SleepMs(15);
        best = std::min(best, host.TickMs() - start);
    }
    host.StopReceiveTick();
    EXPECT_GE(best, 15u);
    EXPECT_LT(best, 35u);
}

TEST(QtHost, PumpDeliversTheReceiveTickAndQueuedEvents) {
    QtHost host;
    int ticks = 0;
    bool queued = false;
    host.StartReceiveTick([&] { ++ticks; });
    QTimer::singleShot(0, [&] { queued = true; });
    host.SleepMs(180);
    host.StopReceiveTick();
    EXPECT_TRUE(queued);
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 4);
    EXPECT_FALSE(host.ReceiveTickRunning());
}

// Showing a dialog handles what is pending; it must not sit out the wait
// for an event that nothing has sent, or each dialog costs up to a tick.
TEST(QtHost, ProcessPendingRunsWhatIsQueuedAndDoesNotWaitForMore) {
    QtHost host;
    host.StartReceiveTick([] {});
    bool queued = false;
    QTimer::singleShot(0, [&] { queued = true; });
    host.ProcessPending();
    EXPECT_TRUE(queued);
    uint32_t best = UINT32_MAX;
    for (int run = 0; run < 3; ++run) {  // the best of three: a busy machine adds delay
        const uint32_t start = host.TickMs();
        host.ProcessPending();
        best = std::min(best, host.TickMs() - start);
    }
    host.StopReceiveTick();
    EXPECT_LT(best, 10u);
}

TEST(QtHost, SleepLastsAtLeastTheRequestedTime) {
    QtHost host;
    const uint32_t start = host.TickMs();
    host.SleepMs(50);
    EXPECT_GE(host.TickMs() - start, 50u);
}

}  // namespace
}  // namespace qvb
