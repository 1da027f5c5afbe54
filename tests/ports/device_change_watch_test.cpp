/*
 * Runs a DeviceChangeWatch with a short poll interval over a port list that the test edits, and
 * counts its DevicesChanged signals. The waits keep the Qt event loop running meanwhile.
 */
#include "ports/device_change_watch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "tests/ports/fake_port_source.h"

namespace qvb {
namespace {

constexpr int kPollMs = 10;

class DeviceChangeWatchTest : public ::testing::Test {
protected:
    // Listed before the watch takes its first look.
    fakes::FakePortSource source_{{{"COM3", "USB Serial Device"}}};
    QWidget window_;
    DeviceChangeWatch watch_{&window_, source_, kPollMs};
    QSignalSpy changes_{&watch_, &DeviceChangeWatch::DevicesChanged};
};

TEST_F(DeviceChangeWatchTest, QuietWhileTheSetStaysTheSame) {
    QTest::qWait(10 * kPollMs);
    EXPECT_EQ(changes_.count(), 0);
}

TEST_F(DeviceChangeWatchTest, ReportsEachChangeOnce) {
    source_.ports.push_back({"COM4", "FTDI"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes_.count() == 1; }, 2000));
    // Five more intervals pass so that a repeated report of the same change would show in the
    // count.
    QTest::qWait(5 * kPollMs);
    EXPECT_EQ(changes_.count(), 1);

    // A removed port counts as a change too.
    source_.ports.erase(source_.ports.begin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes_.count() == 2; }, 2000));
}

}  // namespace
}  // namespace qvb
