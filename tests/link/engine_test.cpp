// Creation, opening, sending and the main window's hooks of the link engine.
#include <gtest/gtest.h>

#include "tests/link/link_fixture.h"
#include "tests/support/row_name.h"

namespace qvb::link::test {
namespace {

using Engine = LinkFixture;

// The factory only records that it ran and returns null. With LinkType::None the engine must do
// without a transport, so each later call has to cope with having none.
TEST_F(Engine, NoLinkOpensNothingAndSendsNothing) {
    bool factoryCalled = false;
    LinkSeams seams{host, boxes, IniPath(), [&](TransportSink&) {
                        factoryCalled = true;
                        return std::unique_ptr<Transport>();
                    }};
    LinkEngine e(LinkSettings{.type = LinkType::None}, &logPane, seams);
    EXPECT_FALSE(factoryCalled);
    EXPECT_FALSE(e.IsLinkOpen());
    // The result is the number of bytes sent, so 0 here means nothing went out. OpenLink below
    // must not report a failure either, which the empty box list proves.
    EXPECT_EQ(e.SendData(Hex("020045019003DB0D")), 0);
    e.OpenLink();
    e.ResetBoardLines();
    e.ReceiveTick();  // runs the receive processing, on an empty ring
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Engine, SerialLinkOpensAtCreationAndSendsFrames) {
    // No OpenLink call follows: the port is already open because constructing the engine opens it.
    Create();
    EXPECT_TRUE(engine->IsLinkOpen());
    EXPECT_EQ(engine->State(), LinkState::Up);
    EXPECT_EQ(engine->SendData(Hex("020045019003DB0D")), 8);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Hex("020045019003DB0D"));
}

struct SpeedCase {
    int code;
    int baud;
    const char* text;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the same namespace as
// SpeedCase.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << "code_" << c.code;
}

class SpeedCode : public LinkFixture, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedCode, SetsThePortRateAndItsLogText) {
    Create({.speedCode = GetParam().code});
    EXPECT_EQ(port->Settings().baudRate, GetParam().baud);
    EXPECT_EQ(engine->SpeedText(), GetParam().text);
}

// Codes 5 and 6 set a real rate but are logged as "Custom", so rate and text need separate
// columns. Codes outside 0 to 6, here 7 and -1, fall back to 19200 like code 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, SpeedCode,
    ::testing::Values(SpeedCase{0, 19200, "19200"}, SpeedCase{1, 9600, "9600"},
                      SpeedCase{2, 38400, "38400"}, SpeedCase{3, 57600, "57600"},
                      SpeedCase{4, 115200, "115200"}, SpeedCase{5, 230400, "Custom"},
                      SpeedCase{6, 460800, "Custom"}, SpeedCase{7, 19200, "19200"},
                      SpeedCase{-1, 19200, "19200"}),
    qvb::test::PrintedRowName());

TEST_F(Engine, ParityCodeMapsToNoneOddOrEven) {
    // The 9 stands for out-of-range codes: they end as even parity, not as none, unlike speed
    // codes, which fall back to the value of code 0.
    const std::pair<int, int> cases[] = {
        {0, kParityNone}, {1, kParityOdd}, {2, kParityEven}, {9, kParityEven}};
    for (auto [code, parity] : cases) {
        // Each pass builds a new engine and transport, and the fixture points port at the new one,
        // so no setting carries over from the row before.
        Create({.parityCode = code});
        EXPECT_EQ(port->Settings().parity, parity) << code;
    }
}

TEST_F(Engine, PortNameIsComAndTheNumberUnlessADeviceIsGiven) {
    Create({.comPort = 12});
    EXPECT_EQ(engine->PortName(), "COM12");
    EXPECT_EQ(port->Settings().portName, "COM12");
    // The number 12 is still set, which shows that a device name wins over it.
    Create({.comPort = 12, .portDevice = "/dev/ttyUSB0"});
    EXPECT_EQ(engine->PortName(), "/dev/ttyUSB0");
}

TEST_F(Engine, AnOpenFailureShowsTheMessageOncePerAttempt) {
    Create({.comPort = 3, .openFails = true});
    EXPECT_FALSE(engine->IsLinkOpen());
    EXPECT_EQ(engine->State(), LinkState::Down);
    ASSERT_EQ(boxes.shown.size(), 1u);
    const auto& box = boxes.shown[0];
    EXPECT_EQ(box.text,
              "COM3がオープン出来ません!!\n\n  ポート及びパラメータ設定を再確認してください。");
    EXPECT_EQ(box.icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(box.buttons, MessageBoxes::Buttons::Ok);
    EXPECT_TRUE(box.caption.isEmpty());
    EXPECT_EQ(box.owner, MessageBoxes::Owner::MainWindow);
    // Sending on the failed link returns 0 and adds no box. The final count of 2 is therefore one
    // box from creation and one from the OpenLink call below.
    EXPECT_EQ(engine->SendData(Hex("00")), 0);
    engine->OpenLink();
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(Engine, ReopenOnAnotherPortUsesThatPortAndEmptiesTheRing) {
    Create({.comPort = 3, .openFails = true});
    // The transport outlives a failed open: ReopenLink uses this same object again, so clearing
    // its switch lets the next attempt succeed.
    port->SetOpenFails(false);
    Receive("02003001");  // dropped: the port is closed
    engine->ReopenLink(7);
    EXPECT_TRUE(engine->IsLinkOpen());
    EXPECT_EQ(engine->PortName(), "COM7");
    EXPECT_EQ(port->Settings().portName, "COM7");
    // Drained first, so this half has left the ring and sits in the frame being assembled.
    // Reopening, even on the same port 7, must drop that state too. If it survived, 02003001 and
    // 9003C60D would join into a valid ACK; alone, the second half holds no STX and is skipped.
    Receive("02003001");
    Drain();
    engine->ReopenLink(7);
    Receive("9003C60D");
    Drain();
    EXPECT_EQ(engine->RespKind, kKindNone);  // the half frame went with the reopen
}

TEST_F(Engine, ReopenKeepsTheResponseState) {
    Create();
    Receive("020030019003C60D");
    Drain();
    engine->OpenLink();
    EXPECT_EQ(engine->RespKind, kKindAck);
    EXPECT_EQ(engine->RecvBuf[2], kAck);
    // One open at creation and one from OpenLink, so the port really was opened again while the
    // last answer stayed readable.
    EXPECT_EQ(port->OpenCount(), 2);
}

TEST_F(Engine, AddLogFollowsTheDebugSwitchUnlessForced) {
    Create();
    // Written while the switch is off, so it is dropped and not kept for later: setting fDebugLog
    // afterwards does not bring it back.
    engine->WriteLog("quiet", LogLine::Diagnostic);
    engine->WriteLog("forced", LogLine::Always);
    engine->fDebugLog = 1;
    engine->WriteLog("debug", LogLine::Diagnostic);
    EXPECT_EQ(logPane.Lines(), (QStringList{"forced", "debug"}));
}

TEST_F(Engine, AddLogEmptiesAFullPaneFirst) {
    Create();
    // The lines go straight to the pane, past the engine's limit check. The first WriteLog finds
    // 1999 lines and makes it 2000; the next finds 2000, empties the pane and then adds its own
    // line, leaving one.
    for (int i = 0; i < 1999; ++i) {
        logPane.AppendLine("x");
    }
    engine->WriteLog("2000th", LogLine::Always);
    EXPECT_EQ(logPane.LineCount(), 2000);
    engine->WriteLog("next", LogLine::Always);
    EXPECT_EQ(logPane.Lines(), QStringList{"next"});
}

TEST_F(Engine, AddLogWithoutAPaneDoesNothing) {
    LinkSeams seams{host, boxes, IniPath()};
    LinkEngine e(LinkSettings{.type = LinkType::None}, nullptr, seams);
    // LogLine::Always gets past the debug switch, so the missing pane is the only reason nothing
    // is written. The test passes if this call returns.
    e.WriteLog("nowhere", LogLine::Always);
}

TEST_F(Engine, HardwareResetPulsesDtrForOneHundredMilliseconds) {
    Create();
    using L = MemoryTransport::LineChange;
    std::vector<L> atPulse;
    // ResetBoardLines waits in virtual time, and this callback runs inside that wait. The copy
    // taken at 99 ms ends with DTR low and the full list ends with DTR high at 100 ms, which
    // together fix the pulse length.
    host.Schedule(99, [&] { atPulse = port->LineChanges(); });
    engine->ResetBoardLines();
    EXPECT_EQ(host.ElapsedMs(), 100u);
    EXPECT_EQ(atPulse, (std::vector<L>{{L::kRts, true}, {L::kDtr, true}, {L::kDtr, false}}));
    EXPECT_EQ(
        port->LineChanges(),
        (std::vector<L>{{L::kRts, true}, {L::kDtr, true}, {L::kDtr, false}, {L::kDtr, true}}));
}

TEST_F(Engine, HardwareResetNeedsAnOpenPort) {
    Create({.openFails = true});
    engine->ResetBoardLines();
    EXPECT_TRUE(port->LineChanges().empty());
    // The clock has not moved, so a closed port skips the wait as well as the line changes.
    EXPECT_EQ(host.ElapsedMs(), 0u);
}

TEST_F(Engine, TimerTickReceivesOnlyWhileTheSerialPortIsOpen) {
    Create();
    Receive("020030019003C60D");
    port->Close();
    engine->ReceiveTick();
    EXPECT_EQ(engine->RespKind, kKindNone);
    // Opened directly on the transport, not through the engine, because the engine's own reopen
    // would empty the ring. The bytes left waiting by the first tick are thus still there for the
    // second.
    port->Open({});
    engine->ReceiveTick();
    EXPECT_EQ(engine->RespKind, kKindAck);
}

TEST_F(Engine, SendOnAClosedPortSendsNothingButStillClearsTheResponseKind) {
    Create();
    // Plants an old answer. SendData must clear it even when it cannot send, or the ACK of an
    // earlier request would look like the answer to this one.
    engine->RespKind = kKindAck;
    port->Close();
    EXPECT_EQ(engine->SendData(Hex("020045019003DB0D")), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(engine->RespKind, kKindNone);
}

}  // namespace
}  // namespace qvb::link::test
