// Frames arriving in chunks, checked and dispatched on the receive tick.
#include <gtest/gtest.h>

#include "tests/link/link_fixture.h"

namespace qvb::link::test {
namespace {

constexpr char kAckFrame[] = "020030019003C60D";  // ACK to the ROM version request, LEN 1

using Receiving = LinkFixture;

TEST_F(Receiving, BytesBeforeStxAreSkipped) {
    Create();
    Receive("41020030019003C60D");
    Drain();
    EXPECT_EQ(engine->RespKind, kKindAck);
    EXPECT_EQ(RecvFrame(), Hex(kAckFrame));
}

TEST_F(Receiving, AFrameSplitAnywhereOverChunksAndTicksIsAssembledTheSame) {
    const QByteArray frame = Hex(kAckFrame);
    for (int cut = 1; cut < frame.size(); ++cut) {
        SCOPED_TRACE(cut);
        Create();
        Receive(frame.left(cut));
        Drain();
        EXPECT_EQ(engine->RespKind, kKindNone);
        Receive(frame.mid(cut));
        Drain();
        EXPECT_EQ(engine->RespKind, kKindAck);
        EXPECT_EQ(RecvFrame(), frame);
    }
}

TEST_F(Receiving, AFrameCrossingTheRingEndIsReadInOrder) {
    Create();
    Receive(QByteArray(RxRing::kSize - 3, 'A'));  // no STX: skipped
    Drain();
    Receive(kAckFrame);
    Drain();
    EXPECT_EQ(engine->RespKind, kKindAck);
    EXPECT_EQ(RecvFrame(), Hex(kAckFrame));
}

TEST_F(Receiving, TwoFramesInOneChunkAreBothDispatchedInOrder) {
    Create();
    Receive(BuildFrame(0, kResultText, "OK") + Hex(kAckFrame));
    Drain();
    EXPECT_EQ(engine->fUpdateResult, 1);
    EXPECT_EQ(engine->RespKind, kKindAck);
}

TEST_F(Receiving, WrongSumShowsTheFrameInAYesOnlyQuestionBox) {
    Create();
    Verbose();
    Receive("020030019003C70D");
    Drain();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "SUM EEROR: 02 00 30 01 90 03 C7 ");
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Question);
    EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::Yes);
    EXPECT_EQ(logPane.Lines(), QStringList{"SUM EEROR"});
    EXPECT_EQ(engine->RespKind, kKindNone);
}

TEST_F(Receiving, WrongEtxIsABadFrameEvenWithAMatchingSum) {
    Create();
    // ETX replaced by 0x04 and the SUM raised by one to match.
    Receive("020030019004C70D");
    Drain();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "SUM EEROR: 02 00 30 01 90 04 C7 ");
    // The box is shown whatever the log switches; the log line is not.
    EXPECT_TRUE(logPane.Lines().isEmpty());
}

TEST_F(Receiving, AssemblyStartsAgainWithTheNextStxAfterABadFrame) {
    Create();
    Receive(
        "020030019003C70D"
        "020030019003C60D");
    Drain();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(engine->RespKind, kKindAck);
}

TEST_F(Receiving, StxInsideAnUnfinishedFrameIsDataNotANewFrame) {
    Create();
    Receive("02003005");  // LEN 5: the CR is expected at index 11
    Drain();
    Receive(kAckFrame);  // lands as DATA, its CR exactly at index 11
    Drain();
    EXPECT_EQ(engine->RespKind, kKindNone);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "SUM EEROR: 02 00 30 05 02 00 30 01 90 03 C6 ");
}

TEST_F(Receiving, AMissingCrDropsTheFrameAndTheByteAfterIt) {
    Create();
    Receive(
        "020030019003C641"
        "02"
        "020030019003C60D");
    Drain();
    // 0x41 sat at the CR position; the following 0x02 went with the frame.
    EXPECT_EQ(engine->RespKind, kKindAck);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Receiving, AHalfFrameSurvivesOneHundredEmptyDrains) {
    Create();
    Receive("02003001");
    Drain();
    Drain(100);
    Receive("9003C60D");
    Drain();
    EXPECT_EQ(engine->RespKind, kKindAck);
}

TEST_F(Receiving, AHalfFrameIsDroppedOnTheHundredAndFirstEmptyDrain) {
    Create();
    Receive("02003001");
    Drain();
    Drain(101);
    Receive("9003C60D");
    Drain();
    EXPECT_EQ(engine->RespKind, kKindNone);
    Receive(kAckFrame);
    Drain();
    EXPECT_EQ(engine->RespKind, kKindAck);
}

TEST_F(Receiving, OnTheTimerAHalfFrameIsAbandonedAfterAboutFiveSeconds) {
    Create();
    host.StartReceiveTick([this] { engine->ReceiveTick(); });
    Receive("02003001");
    host.SleepMs(50);  // the tick that takes the bytes
    host.SleepMs(100 * 50);
    Receive("9003C60D");
    host.SleepMs(50);
    EXPECT_EQ(engine->RespKind, kKindAck);

    Receive("02003001");
    host.SleepMs(50 + 101 * 50);
    Receive("9003C60D");
    host.SleepMs(50);
    EXPECT_EQ(engine->RespKind, kKindAck);  // unchanged: no second ACK
    engine->RespKind = kKindNone;
    Receive(kAckFrame);
    host.SleepMs(50);
    EXPECT_EQ(engine->RespKind, kKindAck);
}

TEST_F(Receiving, SendDropsAHalfReceivedFrame) {
    Create();
    Receive("02003001");
    Drain();
    engine->SendData(BuildRequest(0, QByteArray(1, '\x90')));
    Receive("9003C60D");
    Drain();
    EXPECT_EQ(engine->RespKind, kKindNone);
}

TEST_F(Receiving, TraceLogsEveryDrainedByteAfterTheDispatchLines) {
    Create();
    engine->fDebugLog = 1;
    engine->fRxTrace = 1;
    Receive(
        "41"
        "02003101010338");  // NACK 0x01 without its CR yet
    Drain();
    Receive("0D");
    Drain();
    EXPECT_EQ(logPane.Lines(), (QStringList{"RX:41 02 00 31 01 01 03 38 ", "CRCエラー", "RX:0D "}));
}

TEST_F(Receiving, TraceMasksThePasswordAnswerHoweverItIsSplit) {
    const QByteArray frame = BuildFrame(0, kAck, QByteArray::fromHex("0303") + "Secret12");
    for (int cut = 1; cut < frame.size(); ++cut) {
        SCOPED_TRACE(cut);
        Create();
        logPane.Clear();
        engine->fDebugLog = 1;
        engine->fRxTrace = 1;
        Receive(frame.left(cut));
        Drain();
        Receive(frame.mid(cut));
        Drain();
        const QString trace = logPane.Lines().join(QLatin1Char('|'));
        EXPECT_EQ(QString(trace).remove(QStringLiteral("|RX:")), "RX:02 00 30 0A 03 03 redacted ");
        EXPECT_FALSE(trace.contains(QStringLiteral("53 65")));  // "Se"
    }
}

TEST_F(Receiving, TraceNeedsTheDebugSwitchToReachTheLog) {
    Create();
    engine->fRxTrace = 1;
    Receive(kAckFrame);
    Drain();
    EXPECT_TRUE(logPane.Lines().isEmpty());
}

// Boxes that run a hook while they are "open", as a modal loop would.
class HookedBoxes final : public MessageBoxes {
public:
    Answer Show(const Request& request) override {
        shown.push_back(request);
        if (whileOpen) {
            whileOpen();
        }
        return Answer::Yes;
    }
    void Beep() override {}
    std::function<void()> whileOpen;
    std::vector<Request> shown;
};

TEST_F(Receiving, TicksDuringTheBadFrameBoxReturnAtOnceAndBytesKeepCollecting) {
    HookedBoxes hooked;
    Options withHookedBoxes;
    withHookedBoxes.messageBoxes = &hooked;
    Create(withHookedBoxes);
    hooked.whileOpen = [this] {
        Receive(kAckFrame);
        engine->ReceiveProc();  // a receive tick inside the box's message loop
        EXPECT_EQ(engine->RespKind, kKindNone);
    };
    Receive("020030019003C70D");
    Drain();
    EXPECT_EQ(hooked.shown.size(), 1u);
    EXPECT_EQ(engine->RespKind, kKindNone);
    Drain();
    EXPECT_EQ(engine->RespKind, kKindAck);
}

// A stream of bad frames: one box, the rest counted, one line per drain.
class BadFrameStream : public LinkFixture {
protected:
    static constexpr const char* kBadFrame = "020030019003C70D";

    void ReceiveBad(int frames) {
        for (int i = 0; i < frames; ++i) {
            Receive(kBadFrame);
        }
    }
    QStringList CountLines() const { return logPane.Lines().filter("続けて受信した"); }
    static QString CountLine(int n) {
        return QStringLiteral("SUM EEROR: 続けて受信した不正なフレーム%1件（メッセージ表示は省略）")
            .arg(n);
    }
};

TEST_F(BadFrameStream, OneBoxThenOneCountedLinePerDrainAfterIt) {
    Create();
    ReceiveBad(5);
    Drain();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "SUM EEROR: 02 00 30 01 90 03 C7 ");
    // The drain that showed the box writes nothing more: its count waits.
    EXPECT_TRUE(CountLines().isEmpty());
    ReceiveBad(3);
    Drain();
    EXPECT_EQ(CountLines(), QStringList{CountLine(4 + 3)});
    ReceiveBad(2);
    Drain();
    Drain();  // nothing new: no line
    EXPECT_EQ(CountLines(), (QStringList{CountLine(7), CountLine(2)}));
    EXPECT_EQ(boxes.shown.size(), 1u);
    // A good frame in the stream still gets through.
    Receive(kAckFrame);
    ReceiveBad(1);
    Drain();
    EXPECT_EQ(engine->RespKind, kKindAck);
}

TEST_F(BadFrameStream, TheNextBoxComesOnlyAfterASecondWithoutBadFrames) {
    Create();
    ReceiveBad(1);
    Drain();
    Drain(BadFrameFlood::kQuietDrains - 1);
    ReceiveBad(1);
    Drain();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(CountLines(), QStringList{CountLine(1)});
    Drain(BadFrameFlood::kQuietDrains);
    ReceiveBad(1);
    Drain();
    EXPECT_EQ(boxes.shown.size(), 2u);
}

// What arrives while the box is open is counted when it has closed, in one
// line, and is shown in no further box.
TEST_F(BadFrameStream, FramesArrivingWhileTheBoxIsOpenAreCountedOnce) {
    HookedBoxes hooked;
    Options withHookedBoxes;
    withHookedBoxes.messageBoxes = &hooked;
    Create(withHookedBoxes);
    hooked.whileOpen = [this] {
        for (int tick = 0; tick < 100; ++tick) {  // five seconds of an open box
            ReceiveBad(10);
            engine->ReceiveProc();
        }
    };
    ReceiveBad(1);
    Drain();
    Drain();
    EXPECT_EQ(hooked.shown.size(), 1u);
    EXPECT_EQ(CountLines(), QStringList{CountLine(1000)});
}

TEST_F(Receiving, MoreThanTheRingHoldsBetweenTwoDrainsIsRefusedAndLogged) {
    Create();
    Verbose();
    Receive(QByteArray(RxRing::kSize - 1 - 8, 'A') + Hex(kAckFrame));  // exactly full
    Receive("020030019003C60D");                                       // does not fit
    EXPECT_EQ(logPane.Lines(), QStringList{"RX OVERFLOW: 8 bytes dropped"});
    Drain();
    // The bytes that fitted are intact: one ACK, no bad-frame box.
    EXPECT_EQ(engine->RespKind, kKindAck);
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace qvb::link::test
