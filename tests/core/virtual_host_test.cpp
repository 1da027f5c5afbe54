#include "core/virtual_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvb {
namespace {

TEST(VirtualHost, PumpAdvancesAtMostOneMillisecondWhenIdle) {
    VirtualHost host(100);
    host.Pump();
    EXPECT_EQ(host.TickMs(), 101u);
}

TEST(VirtualHost, ReceiveTickComesEveryFiftyMilliseconds) {
    VirtualHost host;
    std::vector<uint32_t> ticks;
    host.StartReceiveTick([&] { ticks.push_back(host.TickMs()); });
    host.SleepMs(160);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{50, 100, 150}));
    host.StopReceiveTick();
    host.SleepMs(100);
    EXPECT_EQ(ticks.size(), 3u);
}

// A hold handles nothing: what fell due during it runs at the next pump, late,
// as a real thread's events wait while it blocks.
TEST(VirtualHost, HoldMovesTimeOnAndLeavesDueEventsToTheNextPump) {
    VirtualHost host;
    std::vector<uint32_t> ran;
    host.Schedule(5, [&] { ran.push_back(host.TickMs()); });
    host.HoldMs(20);
    EXPECT_EQ(host.TickMs(), 20u);
    EXPECT_TRUE(ran.empty());
    host.Pump();
    EXPECT_EQ(ran, (std::vector<uint32_t>{20}));
}

TEST(VirtualHost, ScheduledEventsRunAtTheirTimeInOrder) {
    VirtualHost host;
    std::vector<std::pair<int, uint32_t>> seen;
    host.Schedule(30, [&] { seen.push_back({2, host.TickMs()}); });
    host.Schedule(10, [&] { seen.push_back({1, host.TickMs()}); });
    host.Schedule(30, [&] { seen.push_back({3, host.TickMs()}); });
    while (host.TickMs() < 40) {
        host.Pump();
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, uint32_t>>{{1, 10}, {2, 30}, {3, 30}}));
}

TEST(VirtualHost, EventScheduledFromAnEventAtDelayZeroRunsOnTheNextPump) {
    VirtualHost host;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        host.Schedule(0, again);
    };
    host.Schedule(0, again);
    host.Pump();
    host.Pump();
    host.Pump();
    EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace qvb
