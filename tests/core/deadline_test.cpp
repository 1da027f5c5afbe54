/*
 * Checks Deadline on a VirtualHost, whose clock moves only by the sleeps made here, so limits can
 * be tested to the millisecond. Restart stores the start and Passed compares the time since then
 * with a limit given on each call.
 */
#include "core/deadline.h"

#include <gtest/gtest.h>

#include "core/virtual_host.h"
#include "tests/support/row_name.h"

namespace qvb {
namespace {

TEST(Deadline, ZeroMillisecondsHavePassedAtOnce) {
    VirtualHost host;
    Deadline deadline(host);
    deadline.Restart();
    // A limit is reached when the elapsed time equals it, so 0 has passed without any sleep.
    EXPECT_TRUE(deadline.Passed(0));
    EXPECT_FALSE(deadline.Passed(1));
}

TEST(Deadline, PassesAtTheExactMillisecond) {
    VirtualHost host;
    Deadline deadline(host);
    deadline.Restart();
    host.SleepMs(1999);
    EXPECT_FALSE(deadline.Passed(2000));
    host.SleepMs(1);
    EXPECT_TRUE(deadline.Passed(2000));
}

struct WrapCase {
    uint32_t limit;
    bool passed;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << "limit_" << c.limit;
}

class DeadlineWrap : public ::testing::TestWithParam<WrapCase> {};

// Start 10 ms before the 32-bit tick wraps, test 5 ms after it: 15 ms passed.
TEST_P(DeadlineWrap, ElapsedTimeIsRightAcrossTheTickWrap) {
    // The start tick is 0xFFFFFFF6. Unsigned subtraction gives 5 - 0xFFFFFFF6 = 15, while a plain
    // comparison of the two ticks would go wrong.
    VirtualHost host(0xFFFFFFFFu - 9);
    Deadline deadline(host);
    deadline.Restart();
    host.SleepMs(15);
    ASSERT_EQ(host.TickMs(), 5u);
    EXPECT_EQ(deadline.Passed(GetParam().limit), GetParam().passed);
}

INSTANTIATE_TEST_SUITE_P(Limits, DeadlineWrap,
                         ::testing::Values(WrapCase{20, false}, WrapCase{15, true},
                                           WrapCase{16, false}, WrapCase{1, true}),
                         qvb::test::PrintedRowName());

TEST(Deadline, TwoInstancesKeepSeparateStarts) {
    VirtualHost host;
    Deadline outer(host);
    Deadline inner(host);
    outer.Restart();
    host.SleepMs(100);
    inner.Restart();
    host.SleepMs(100);
    // 200 ms have gone by for outer and only 100 for inner.
    EXPECT_TRUE(outer.Passed(200));
    EXPECT_FALSE(inner.Passed(200));
}

}  // namespace
}  // namespace qvb
