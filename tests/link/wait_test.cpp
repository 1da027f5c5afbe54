// Response waits and the engine's own requests, in virtual milliseconds.
#include <gtest/gtest.h>

#include "tests/link/link_fixture.h"

namespace qvb::link::test {
namespace {

// An ACK for command 0x90 from reader 0: 02, ID 00, code 30, length 01, data 90, 03, SUM, 0D. The
// SUM is the low byte of all bytes before it: 02 + 00 + 30 + 01 + 90 + 03 = C6.
constexpr char kAckFrame[] = "020030019003C60D";
constexpr char kTimeOver[] = "レスポンス待ち　タイムオーバー";

// Built by count and value, because code 0x00 in a string literal would give empty data.
QByteArray Nack(uint8_t code) {
    return BuildFrame(0, kNack, QByteArray(1, static_cast<char>(code)));
}

class Wait : public LinkFixture {
protected:
    // The tick uses engine, so Create comes first.
    void SetUp() override {
        Create();
        Verbose();
        host.StartReceiveTick([this] { engine->ReceiveTick(); });
    }
    // Delivers bytes at a virtual time from now.
    void ReceiveAt(uint32_t ms, const QByteArray& bytes) {
        // The bytes are captured by copy, since the caller's temporary is gone when the clock
        // reaches ms.
        host.Schedule(ms, [this, bytes] { Receive(bytes); });
    }
};

TEST_F(Wait, NothingArrivingEndsTheWaitAfterExactly2000Ms) {
    EXPECT_FALSE(engine->WaitResponse());
    EXPECT_EQ(host.ElapsedMs(), 2000u);
    EXPECT_EQ(logPane.Lines(), QStringList{kTimeOver});
}

TEST_F(Wait, AnAckEndsTheWaitAsItArrivesNotOnTheNextTick) {
    ReceiveAt(120, Hex(kAckFrame));
    EXPECT_TRUE(engine->WaitResponse());
    EXPECT_EQ(host.ElapsedMs(), 120u);
}

TEST_F(Wait, AnAckArrivingAtTheDeadlineStillCounts) {
    ReceiveAt(2000, Hex(kAckFrame));  // pumped before the deadline check
    EXPECT_TRUE(engine->WaitResponse());
    EXPECT_EQ(host.ElapsedMs(), 2000u);
}

TEST_F(Wait, AFrameSplitAcrossArrivalsEndsTheWaitWithItsLastPiece) {
    // Far apart in pumps but within the empty-drain allowance of the ticks:
    // the pumps of the wait must not count as empty drains.
    const QByteArray ack = Hex(kAckFrame);
    ReceiveAt(10, ack.left(3));
    ReceiveAt(3000, ack.mid(3));
    // WaitResponse would give up at 2000, before the second piece, so the longer kind wait is
    // used.
    EXPECT_TRUE(engine->WaitResponseKind(kKindAck, 45000));
    EXPECT_EQ(host.ElapsedMs(), 3000u);
}

TEST_F(Wait, AnAckIsTakenEvenWithTheReceiveTickStopped) {
    // With no tick running, the wait itself has to read and assemble the bytes.
    host.StopReceiveTick();
    ReceiveAt(70, Hex(kAckFrame));
    EXPECT_TRUE(engine->WaitResponse());
    EXPECT_EQ(host.ElapsedMs(), 70u);
}

TEST_F(Wait, AnAckAfterTheDeadlineIsNotSeen) {
    ReceiveAt(2001, Hex(kAckFrame));
    EXPECT_FALSE(engine->WaitResponse());
    EXPECT_EQ(host.ElapsedMs(), 2000u);
}

TEST_F(Wait, ANackEndsTheWaitWithFalseAndItsCodeZeroShowsABox) {
    ReceiveAt(10, Nack(0x00));
    EXPECT_FALSE(engine->WaitResponse());
    // The dispatcher logs the first line as the frame arrives, the wait adds the second.
    EXPECT_EQ(logPane.Lines(), (QStringList{"??? NACK受信", "NACK 受信"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "NACK : 0x00");
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::None);
    EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::Ok);
}

TEST_F(Wait, ANackWithAnotherCodeShowsNoBox) {
    ReceiveAt(10, Nack(0x01));
    EXPECT_FALSE(engine->WaitResponse());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Wait, AReportEndsTheWaitWithTheVerdictOfTheFrameKeptBefore) {
    Receive(kAckFrame);
    host.SleepMs(50);
    engine->RespKind = kKindNone;  // as a send leaves it, RecvBuf still the ACK
    ReceiveAt(10, BuildFrame(0, kTagTextReportL, "x"));
    EXPECT_TRUE(engine->WaitResponse());
    // 50 ms slept before the wait plus 10 until the report.
    EXPECT_EQ(host.ElapsedMs(), 60u);
}

TEST_F(Wait, AGateReportGivesFalse) {
    ReceiveAt(10, BuildFrame(0, kGateReport, "g"));
    EXPECT_FALSE(engine->WaitResponse());
    EXPECT_EQ(host.ElapsedMs(), 10u);
}

TEST_F(Wait, MessagesAndUnknownCodesDoNotEndTheWait) {
    // Both frames come in one delivery, so the wait has to get past two in a row.
    ReceiveAt(10, BuildFrame(0, kMessage, "Mhello") + BuildFrame(0, 0x7A, "?"));
    ReceiveAt(490, Hex(kAckFrame));
    EXPECT_TRUE(engine->WaitResponse());
    EXPECT_EQ(host.ElapsedMs(), 490u);
}

TEST_F(Wait, KindWaitIgnoresANackAndTakesALaterAck) {
    ReceiveAt(1000, Nack(0x04));
    ReceiveAt(29990, Hex(kAckFrame));
    EXPECT_TRUE(engine->WaitResponseKind(kKindAck, 45000));
    EXPECT_EQ(host.ElapsedMs(), 29990u);
    EXPECT_EQ(logPane.Lines(), QStringList{"タグからの応答なし"});  // logged by the dispatcher only
}

TEST_F(Wait, KindWaitTimesOutAtItsOwnDeadline) {
    ReceiveAt(1000, Nack(0x04));
    // 46000 is 45000 after the NACK, so a wait that restarted its limit on the NACK would still
    // take this ACK.
    ReceiveAt(46000, Hex(kAckFrame));
    EXPECT_FALSE(engine->WaitResponseKind(kKindAck, 45000));
    EXPECT_EQ(host.ElapsedMs(), 45000u);
    EXPECT_EQ(logPane.Lines().last(), kTimeOver);
}

TEST_F(Wait, KindWaitForANackReturnsFalseWithTheNackLine) {
    ReceiveAt(10, Nack(0x00));
    // Even the kind asked for gives false when it is a NACK, and code 0 shows no box here, unlike
    // in WaitResponse.
    EXPECT_FALSE(engine->WaitResponseKind(kKindNack, 1000));
    EXPECT_EQ(logPane.Lines().last(), "NACK 受信");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Wait, TheDeadlineSurvivesTheTickCounterWrap) {
    // The counter wraps to 0 after 501 ms, inside the wait. Start plus 2000 overflows to 1499, so
    // a plain "now >= deadline" would be true at once and end the wait at 0 ms.
    VirtualHost late(0xFFFFFFFFu - 500);
    LinkSeams seams{late, boxes, IniPath(), [this](TransportSink& sink) {
                        auto t = std::make_unique<MemoryTransport>(sink, nullptr);
                        port = t.get();
                        return t;
                    }};
    LinkEngine e(LinkSettings{.type = LinkType::Serial}, &logPane, seams);
    EXPECT_FALSE(e.WaitResponse());
    EXPECT_EQ(late.ElapsedMs(), 2000u);
}

TEST_F(Wait, RequestsSendTheirFramesAndLogThemWithTheDebugSwitch) {
    engine->IDNo = 0;
    // A stale answer is planted to show that a request clears it; otherwise the next wait could
    // take the old ACK for the new one.
    engine->RespKind = kKindAck;
    engine->RequestRomVersion();
    EXPECT_EQ(engine->RespKind, kKindNone);
    engine->RequestModelName();
    ASSERT_EQ(sent.size(), 2u);
    // The SUM again covers everything before it: 02 + 00 + 45 + 01 + 90 + 03 = DB. Command 93 is
    // three higher, hence DE.
    EXPECT_EQ(sent[0], Hex("020045019003DB0D"));
    EXPECT_EQ(sent[1], Hex("020045019303DE0D"));
    EXPECT_EQ(logPane.Lines(), (QStringList{"02 00 45 01 90 03 DB 0D ", "機種名（ModelName）の取得",
                                            "02 00 45 01 93 03 DE 0D "}));
}

TEST_F(Wait, RequestsCarryTheReaderId) {
    engine->fDebugLog = 0;
    engine->IDNo = 0x12;
    engine->RequestRomVersion();
    ASSERT_EQ(sent.size(), 1u);
    // ID 12 raises the SUM from DB to ED.
    EXPECT_EQ(sent[0], Hex("021245019003ED0D"));
    EXPECT_TRUE(logPane.Lines().isEmpty());
}

TEST_F(Wait, LinkStateWaitGivesUpAfter12Seconds) {
    EXPECT_EQ(engine->State(), LinkState::Up);
    EXPECT_FALSE(engine->WaitLinkState(LinkState::Down));
    EXPECT_GE(host.ElapsedMs(), 12000u);
    // The wait checks in steps, so it may overrun the limit by a little.
    EXPECT_LT(host.ElapsedMs(), 12000u + 20);
}

TEST_F(Wait, LinkStateWaitReturnsOnTheFirstCheck) {
    EXPECT_TRUE(engine->WaitLinkState(LinkState::Up));
    // One polling step is allowed even when the state already matches.
    EXPECT_LE(host.ElapsedMs(), 12u);
}

}  // namespace
}  // namespace qvb::link::test
