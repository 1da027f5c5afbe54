#include "app/log/qt_host.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>

#include "app/log/timer_check.h"

namespace qvb {
namespace {

// A pumped wait for a silent peer must sleep in the event dispatcher, not spin.
TEST(QtHost, PumpedWaitDoesNotSpinACore) {
    QtHost host;
    TimerCheck deadline(host);
    const std::clock_t cpuStart = std::clock();
    deadline(TimerCheck::kStart, 0);
    while (!deadline(TimerCheck::kTest, 1000)) {
        host.Pump();
    }
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    RecordProperty("cpu_ms_per_1000ms_wait", static_cast<int>(cpuMs));
    EXPECT_LT(cpuMs, 100.0);  // under 10 % even on a loaded machine; idle it is far below 2 %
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

TEST(QtHost, SleepLastsAtLeastTheRequestedTime) {
    QtHost host;
    const uint32_t start = host.TickMs();
    host.SleepMs(50);
    EXPECT_GE(host.TickMs() - start, 50u);
}

}  // namespace
}  // namespace qvb
