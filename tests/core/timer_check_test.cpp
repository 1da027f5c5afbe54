#include "core/timer_check.h"

#include <gtest/gtest.h>

#include "core/virtual_host.h"
#include "tests/support/row_name.h"

namespace qvb {
namespace {

TEST(TimerCheck, StartReturnsOneAndZeroDeadlineExpiresAtOnce) {
    VirtualHost host;
    TimerCheck check(host);
    EXPECT_EQ(check(TimerCheck::kStart, 0), 1);
    EXPECT_EQ(check(TimerCheck::kTest, 0), 1);
    EXPECT_EQ(check(2, 0), 0);
}

TEST(TimerCheck, ExpiresAtTheExactMillisecond) {
    VirtualHost host;
    TimerCheck check(host);
    check(TimerCheck::kStart, 0);
    host.SleepMs(1999);
    EXPECT_EQ(check(TimerCheck::kTest, 2000), 0);
    host.SleepMs(1);
    EXPECT_EQ(check(TimerCheck::kTest, 2000), 1);
}

struct WrapCase {
    uint32_t limit;
    int expected;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << "limit_" << c.limit;
}

class TimerCheckWrap : public ::testing::TestWithParam<WrapCase> {};

// Start 10 ms before the 32-bit tick wraps, test 5 ms after it: 15 ms passed.
TEST_P(TimerCheckWrap, ElapsedTimeIsRightAcrossTheTickWrap) {
    VirtualHost host(0xFFFFFFFFu - 9);
    TimerCheck check(host);
    check(TimerCheck::kStart, 0);
    host.SleepMs(15);
    ASSERT_EQ(host.TickMs(), 5u);
    EXPECT_EQ(check(TimerCheck::kTest, GetParam().limit), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, TimerCheckWrap,
                         ::testing::Values(WrapCase{20, 0}, WrapCase{15, 1}, WrapCase{16, 0},
                                           WrapCase{1, 1}),
                         qvb::test::PrintedRowName());

TEST(TimerCheck, TwoInstancesKeepSeparateStarts) {
    VirtualHost host;
    TimerCheck outer(host);
    TimerCheck inner(host);
    outer(TimerCheck::kStart, 0);
    host.SleepMs(100);
    inner(TimerCheck::kStart, 0);
    host.SleepMs(100);
    EXPECT_EQ(outer(TimerCheck::kTest, 200), 1);
    EXPECT_EQ(inner(TimerCheck::kTest, 200), 0);
}

}  // namespace
}  // namespace qvb
