/*
 * Runs CheckBoard against a simulated board and compares the requests it sent, their times and the
 * state it leaves. The last argument selects the sequence: false reads the mode first, then
 * switches and restarts; true starts with the switch. The third is the timeout of a request in
 * milliseconds, and usbWaitMode 0 takes out the long wait for a late acknowledgement.
 */
#include "board/check_board.h"

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"

namespace qvb {
namespace {

using test::BoardFixture;

TEST(CheckBoard, NormalRunSwitchesToUsbModeThenReadsTheNetwork) {
    BoardFixture f;
    f.CreateEngine();
    ASSERT_TRUE(CheckBoard(f.ctx, f.board, 10000, false));
    // 00 reads the mode, 01 00 00 sets mode 0, 0A restarts, 03 02 to 03 04 read the network
    // parameters.
    EXPECT_EQ(f.SentRequests(), (QStringList{"00", "01 00 00", "0A", "03 02", "03 03", "03 04"}));
    // Two pauses of 1000 ms between the restart and the first parameter read.
    const auto& at = f.SentAt();
    EXPECT_GE(at[3] - at[2], 2000u);
    EXPECT_LT(at[3] - at[2], 2100u);
    // The set to mode 0 does not reach SavedMode in this sequence.
    EXPECT_EQ(f.state.SavedMode, 3);
    // The board's TCP/IP answer (port 9004, server 192.168.0.1:9005) is the
    // next run's link.
    EXPECT_EQ(f.state.settings.listenPort, 9004);
    EXPECT_EQ(f.state.settings.readerPort, 9005);
    EXPECT_EQ(f.state.settings.readerAddress, "192.168.0.1");
    EXPECT_FALSE(f.enabled);  // the caller enables the window again
    EXPECT_EQ(f.status, "------- Check QVB ----------");
    EXPECT_EQ(f.waits.record.alive, 0);
    EXPECT_EQ(f.waits.record.stepText, "------- Check QVB ----------");
    EXPECT_EQ(f.waits.record.caption, "しばらくお待ちください");
    EXPECT_TRUE(f.waits.record.marquee);
    EXPECT_FALSE(f.waits.record.buttonVisible);
}

TEST(CheckBoard, WithoutUsbChangeTheBoardIsOnlyRestartedTwice) {
    BoardFixture f;
    f.state.settings.switchToUsbMode = 0;
    f.CreateEngine();
    ASSERT_TRUE(CheckBoard(f.ctx, f.board, 10000, false));
    // A restart stands where the switch would be.
    EXPECT_EQ(f.SentRequests().mid(0, 3), (QStringList{"00", "0A", "0A"}));
}

TEST(CheckBoard, UnansweredModeReadIsSentTwiceThenGivesUp) {
    sim::Scenario s;
    s.silent = true;
    BoardFixture f(s);
    f.state.settings.usbWaitMode = 0;
    f.CreateEngine();
    EXPECT_FALSE(CheckBoard(f.ctx, f.board, 500, false));
    // The read runs out its 500 ms twice; the closing 0A is a restart sent on giving up.
    EXPECT_EQ(f.SentRequests(), (QStringList{"00", "00", "0A"}));
}

TEST(CheckBoard, SecondModeReadAnswersAfterAFirstSilentOne) {
    sim::Scenario s;
    s.silentFirstRequests = 1;
    BoardFixture f(s);
    f.CreateEngine();
    EXPECT_TRUE(CheckBoard(f.ctx, f.board, 1000, false));
    EXPECT_EQ(f.SentRequests().mid(0, 3), (QStringList{"00", "00", "01 00 00"}));
}

TEST(CheckBoard, RefusedSwitchRestartsAndTriesOnceMore) {
    sim::Scenario s;
    s.nackFor[0x01] = 0x44;
    BoardFixture f(s);
    f.state.settings.usbWaitMode = 0;
    f.CreateEngine();
    EXPECT_FALSE(CheckBoard(f.ctx, f.board, 300, false));
    // The refusal lasts, so both sets fail, and each is followed by a restart.
    EXPECT_EQ(f.SentRequests(), (QStringList{"00", "01 00 00", "0A", "01 00 00", "0A"}));
}

TEST(CheckBoard, UsbModeRunCatchesASetAcknowledgedTwentySecondsLate) {
    sim::Scenario s;
    s.setModeAckDelayMs = 20000;
    BoardFixture f(s);
    f.state.SavedMode = 3;
    f.CreateEngine();
    ASSERT_TRUE(CheckBoard(f.ctx, f.board, 10000, true));
    // The set times out at 10000 ms and a 1000 ms pause follows; the acknowledgement at 20000 ms
    // falls into the late wait, so the mode is read back and no second set is sent.
    EXPECT_EQ(f.SentRequests(), (QStringList{"01 00 00", "00", "03 02", "03 03", "03 04"}));
    EXPECT_EQ(f.state.SavedMode, 0);
    EXPECT_GE(f.SentAt()[1], 20000u);
}

TEST(CheckBoard, UsbModeRunWithoutLateWaitSendsOnlyTheSet) {
    sim::Scenario s;
    s.silent = true;
    BoardFixture f(s);
    f.state.settings.usbWaitMode = 0;
    f.CreateEngine();
    EXPECT_FALSE(CheckBoard(f.ctx, f.board, 1000, true));
    EXPECT_EQ(f.SentRequests(), (QStringList{"01 00 00", "0A"}));
}

TEST(CheckBoard, UsbModeRunWithNoLateAnswerSetsOnceMore) {
    sim::Scenario s;
    s.silent = true;
    BoardFixture f(s);
    f.CreateEngine();
    EXPECT_FALSE(CheckBoard(f.ctx, f.board, 1000, true));
    // Unlike with usbWaitMode 0, no restart follows.
    EXPECT_EQ(f.SentRequests(), (QStringList{"01 00 00", "01 00 00"}));
    // 1000 ms set + 1000 ms pause + 45000 ms late wait, then the second set.
    EXPECT_EQ(f.SentAt()[1] - f.SentAt()[0], 47000u);
}

}  // namespace
}  // namespace qvb
