#include <gtest/gtest.h>

#include "tests/updater/updater_fixture.h"

namespace qvb {
namespace {

using test::UpdaterFixture;

// Idle, a stop is the normal close, asked for once however often it comes.
TEST(UpdaterStop, IdleStopAsksForTheCloseOnce) {
    UpdaterFixture f;
    Updater& u = f.Make();
    u.RunStartup();
    ASSERT_EQ(f.closeRequests, 0);
    u.RequestStop();
    u.RequestStop();
    EXPECT_EQ(f.closeRequests, 1);
    u.Close();
    EXPECT_TRUE(u.Closed());
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);
    u.RequestStop();  // after the close nothing is left to stop
    EXPECT_EQ(f.closeRequests, 1);
}

// During the start-up the close waits for it to return, the board is read
// no further and nobody is asked anything.
TEST(UpdaterStop, StopDuringTheStartUpClosesWhenItHasReturned) {
    UpdaterFixture f;
    Updater& u = f.Make();
    bool busyAtStop = false;
    int closesAtStop = -1;
    f.host.Schedule(100, [&] {
        u.RequestStop();
        busyAtStop = u.Busy();
        closesAtStop = f.closeRequests;
    });
    u.RunStartup();
    EXPECT_TRUE(busyAtStop);
    EXPECT_EQ(closesAtStop, 0);
    EXPECT_EQ(f.closeRequests, 1);
    EXPECT_FALSE(u.Busy());
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_FALSE(f.logPane.Lines().join('\n').contains("QVB-ROMVer"));
    f.ClearSent();
    u.Close();
    EXPECT_EQ(f.SentRequests(), test::kRestoreRequests);
}

// A session's end delivered by the message loop of the bad-frame box that an
// idle receive tick opened: the close (here delivered at once, as the
// window's end of session does) waits until the tick has returned, so the
// drain never runs on an engine the close has destroyed.
TEST(UpdaterStop, StopInsideTheBadFrameBoxOfAnIdleTickClosesAfterTheTick) {
    UpdaterFixture f;
    Updater& u = f.Make();
    u.RunStartup();
    ASSERT_EQ(f.closeRequests, 0);
    f.ui->requestClose = [&] {
        ++f.closeRequests;
        u.Close();
    };
    int boxesOpen = 0;
    bool closedInsideTheBox = false;
    f.boxes.whileOpen = [&](const MessageBoxes::Request& request) {
        if (request.text.startsWith("SUM EEROR: ")) {
            ++boxesOpen;
            u.RequestStop();
            closedInsideTheBox = u.Closed();
        }
    };
    // A bad frame, then more bytes behind it that the drain reads after the box.
    f.port->Inject(QByteArray::fromHex("020030019003C70D") + QByteArray(64, '\x41'));
    f.host.SleepMs(200);
    EXPECT_EQ(boxesOpen, 1);
    EXPECT_FALSE(closedInsideTheBox);
    EXPECT_TRUE(u.Closed());
    EXPECT_EQ(f.closeRequests, 1);
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);  // the close restored the mode
}

// The close is an operation too: a stop during its restore neither closes
// again nor cuts the restore short.
TEST(UpdaterStop, StopDuringTheCloseLetsTheRestoreFinish) {
    UpdaterFixture f;
    Updater& u = f.Make();
    u.RunStartup();
    f.ClearSent();
    f.host.Schedule(1, [&] { u.RequestStop(); });
    u.Close();
    EXPECT_EQ(f.closeRequests, 0);
    EXPECT_EQ(f.SentRequests(), test::kRestoreRequests);
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);
}

struct LongWaitCase {
    const char* name;
    sim::Scenario scenario;
    int usbWaitMode;
    QStringList restoreSent;  // what the close sends once the start-up has returned
};

sim::Scenario SetModeAckedAfterMs(uint32_t delayMs) {
    sim::Scenario s;
    s.setModeAckDelayMs = delayMs;
    return s;
}

sim::Scenario SilentFirst(int requests) {
    sim::Scenario s;
    s.silentFirstRequests = requests;
    return s;
}

class StopDuringALongWait : public ::testing::TestWithParam<LongWaitCase> {};

// The board check waits up to CHK_QVB_TIME (ten minutes here) for each
// acknowledgement; a stop ends the wait on the next pass of its loop and
// nothing more is sent before the close's restore.
TEST_P(StopDuringALongWait, EndsTheStartUpAtOnceAndTheCloseRestores) {
    constexpr uint32_t kStopAtMs = 5000;
    UpdaterFixture f(GetParam().scenario);
    f.state.settings.boardWaitMs = 600000;
    f.state.settings.usbWaitMode = GetParam().usbWaitMode;
    Updater& u = f.Make();
    const uint32_t start = f.host.TickMs();
    f.host.Schedule(kStopAtMs, [&] { u.RequestStop(); });
    u.RunStartup();
    EXPECT_LE(f.host.TickMs() - start, kStopAtMs + 100);
    EXPECT_EQ(f.closeRequests, 1);
    EXPECT_TRUE(f.boxes.shown.empty());
    f.ClearSent();
    u.Close();
    EXPECT_EQ(f.SentRequests(), GetParam().restoreSent);
}

INSTANTIATE_TEST_SUITE_P(Waits, StopDuringALongWait,
                         ::testing::Values(
                             // The mode was read (3), the switch to USB mode is never acknowledged.
                             LongWaitCase{"SwitchToUsbModeUnacknowledged",
                                          SetModeAckedAfterMs(3600000), 1, test::kRestoreRequests},
                             LongWaitCase{"SwitchUnacknowledgedNoFallback",
                                          SetModeAckedAfterMs(3600000), 0, test::kRestoreRequests},
                             // The first mode read is never answered: no mode known, none written.
                             LongWaitCase{"ModeReadUnanswered", SilentFirst(1), 1, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A USB-mode run ends with a message for the user; when the system ends the
// program it only restarts the board.
TEST(UpdaterStop, UsbModeRunStoppedShowsNoMessageAtTheClose) {
    UpdaterFixture f(UpdaterFixture::SilentAtFirstCheck());
    Updater& u = f.StartAcceptingUsbOffer();
    ASSERT_EQ(f.state.usbModeFlag, 1);
    ASSERT_EQ(f.boxes.shown.size(), 1u);  // the offer
    u.RequestStop();
    f.ClearSent();
    u.Close();
    EXPECT_EQ(f.SentRequests(), QStringList{"0A"});
    EXPECT_EQ(f.boxes.shown.size(), 1u);
}

}  // namespace
}  // namespace qvb
