#include "app/log/qt_host.h"

#include <QTimer>

#include <gtest/gtest.h>

#include "app/log/process_cpu.h"
#include "app/log/timer_check.h"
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
    TimerCheck deadline(host);
    const double cpuStart = ProcessCpuSeconds();
    deadline(TimerCheck::kStart, 0);
    while (!deadline(TimerCheck::kTest, 1000)) {
        host.Pump();
    }
    const double cpuMs = 1000.0 * (ProcessCpuSeconds() - cpuStart);
    RecordProperty("cpu_ms_per_1000ms_wait", static_cast<int>(cpuMs));
    EXPECT_LT(cpuMs, 100.0);  // under 10 % even on a loaded machine; idle it is far below 2 %
}

TEST(QtHost, PumpDeliversTimer1AndQueuedEvents) {
    QtHost host;
    int ticks = 0;
    bool queued = false;
    host.StartTimer1([&] { ++ticks; });
    QTimer::singleShot(0, [&] { queued = true; });
    host.SleepMs(180);
    host.StopTimer1();
    EXPECT_TRUE(queued);
    EXPECT_GE(ticks, 2);
    EXPECT_LE(ticks, 4);
    EXPECT_FALSE(host.Timer1Running());
}

TEST(QtHost, SleepLastsAtLeastTheRequestedTime) {
    QtHost host;
    const uint32_t start = host.TickMs();
    host.SleepMs(50);
    EXPECT_GE(host.TickMs() - start, 50u);
}

}  // namespace
}  // namespace qvb
