/*
 * Calls the request methods of BoardRequests and checks what they store, log and return for good,
 * foreign, odd-sized and absent answers. With the Silent() scenario the simulated board says
 * nothing and AckSoon supplies the acknowledgement; with the default scenario the simulated board
 * answers by itself. The order is CreateEngine, AckSoon, then the request, because a request
 * returns only with its answer or after its timeout.
 */
#include "board/board_requests.h"

#include <gtest/gtest.h>

#include "core/byte_text.h"
#include "link/frame.h"
#include "tests/support/board_fixture.h"

namespace qvb {
namespace {

using test::BoardFixture;

sim::Scenario Silent() {
    sim::Scenario s;
    s.silent = true;
    return s;
}

// Answers with an ACK carrying data, afterMs from now (the next request).
void AckSoon(BoardFixture& f, const QByteArray& data, uint32_t afterMs = 5) {
    // Scheduled, not injected at once, so that the frame arrives while the following request
    // waits. The lambda runs after this function has returned, so data is captured by copy, and f
    // has to live until then.
    f.host.Schedule(afterMs, [&f, data] { f.port->Inject(link::BuildFrame(0, link::kAck, data)); });
}

TEST(BoardRequests, GetOperationModeStoresTheLow16Bits) {
    BoardFixture f(Silent());
    f.CreateEngine();
    uint16_t mode = 0xBEEF;
    // The echoed sub command 00, then 05 00 00 00, low byte first. Starting from 0xBEEF shows that
    // both bytes of mode are written.
    AckSoon(f, QByteArray::fromHex("0005000000"));
    EXPECT_TRUE(f.board.GetOperationMode(mode, 2000));
    EXPECT_EQ(mode, 5);
}

TEST(BoardRequests, UnansweredModeReadLeavesThePlaceAndTimesOutExactly) {
    BoardFixture f(Silent());
    f.CreateEngine();
    uint16_t mode = 7;
    const uint64_t start = f.host.ElapsedMs();
    EXPECT_FALSE(f.board.GetOperationMode(mode, 2000));
    EXPECT_EQ(mode, 7);
    // The timeout bounds the whole call; repeating the read is left to the caller, as CheckBoard
    // does.
    EXPECT_EQ(f.host.ElapsedMs() - start, 2000u);
}

TEST(BoardRequests, TargetIdIsLoggedAsFourHexDigits) {
    BoardFixture f(Silent());
    f.CreateEngine();
    // Seven bytes: 05, four zeros, then the ID low byte first, so 34 12 is logged as 1234.
    AckSoon(f, QByteArray::fromHex("0500000000"
                                   "3412"));
    EXPECT_TRUE(f.board.ReadTargetId());
    EXPECT_TRUE(f.logPane.Lines().contains("ID : 1234"));
}

TEST(BoardRequests, ShortTargetIdAnswerFails) {
    BoardFixture f(Silent());
    f.CreateEngine();
    // Eight bytes, one more than accepted above; the second answer has the accepted length but
    // starts with 06.
    AckSoon(f, QByteArray::fromHex("05000000003412FF"));
    EXPECT_FALSE(f.board.ReadTargetId());
    AckSoon(f, QByteArray::fromHex("06000000003412"));
    EXPECT_FALSE(f.board.ReadTargetId());
}

TEST(BoardRequests, SsidAnswerWithoutTextGivesAnEmptySsid) {
    BoardFixture f(Silent());
    f.CreateEngine();
    QString ssid = "old", password = "old";
    AckSoon(f, QByteArray::fromHex("03"));  // LEN 1: no text at all
    const uint64_t before = f.host.ElapsedMs();
    // The false comes from the password request, which gets no frame and waits out its own 2000
    // ms; the time until the SSID answer comes on top.
    EXPECT_FALSE(f.board.ReadWifiCredentials(ssid, password, 2000));
    EXPECT_TRUE(ssid.isEmpty());
    EXPECT_EQ(password, "old");  // not answered: unchanged
    EXPECT_GE(f.host.ElapsedMs() - before, 2000u);
}

TEST(BoardRequests, NetworkParametersDecodeTheAddressAndRefreshTheLink) {
    BoardFixture f;
    f.CreateEngine();
    f.state.settings.tcpServer = 0;
    ASSERT_TRUE(f.board.ReadNetworkParameters(2000));
    EXPECT_EQ(f.state.NetParam.SSID, "QVB-LAN");
    EXPECT_EQ(f.state.NetParam.Password, "qvb-lan-pass");
    EXPECT_EQ(f.SentRequests(), (QStringList{"03 02", "03 03", "03 04"}));
    EXPECT_FALSE(f.logPane.Lines().join('\n').contains("qvb-lan-pass"));
    // TcpPort becomes the listening port, ServPort and ServAddr the reader's endpoint.
    EXPECT_EQ(f.state.settings.listenPort, 9004);
    EXPECT_EQ(f.state.settings.readerPort, 9005);
    EXPECT_EQ(f.state.settings.readerAddress, "192.168.0.1");
    EXPECT_EQ(f.state.settings.tcpServer, 0);  // the role stays the user's
}

// Only a complete read refreshes the link, and a board that was never set up
// (a block of zeros) leaves every link setting as it was.
TEST(BoardRequests, NetworkParametersKeepTheLinkWithoutUsableAnswers) {
    BoardFixture f(Silent());
    f.CreateEngine();
    const Settings before = f.state.settings;
    AckSoon(f, QByteArray::fromHex("0302") + "ssid");
    EXPECT_FALSE(f.board.ReadNetworkParameters(2000));  // the password is not answered
    // All three delays count from now: 5, 10 and 20 ms keep the answers in request order, each
    // arriving while its own request waits.
    AckSoon(f, QByteArray::fromHex("0302") + "ssid");
    AckSoon(f, QByteArray::fromHex("0303") + "pw", 10);
    AckSoon(f, QByteArray::fromHex("0304") + QByteArray(25, '\0'), 20);
    // The read itself succeeds here, so the unchanged settings below are due to the zeros and not
    // to a failure.
    ASSERT_TRUE(f.board.ReadNetworkParameters(2000));
    EXPECT_EQ(f.state.settings.listenPort, before.listenPort);
    EXPECT_EQ(f.state.settings.readerPort, before.readerPort);
    EXPECT_EQ(f.state.settings.readerAddress, before.readerAddress);
}

TEST(BoardRequests, AddressOnTheWireLowOctetFirst) {
    BoardFixture f(Silent());
    f.CreateEngine();
    QByteArray block(25, '\0');
    // Bytes 7 to 10 hold IpAddr, behind the flags (1 byte), mask (4) and port (2); 01 00 A8 C0
    // decodes to 0xC0A80001.
    block[7] = 0x01;
    block[8] = 0x00;
    block[9] = static_cast<char>(0xA8);
    block[10] = static_cast<char>(0xC0);
    AckSoon(f, QByteArray::fromHex("0304") + block);
    BoardNetworkParams p;
    EXPECT_TRUE(f.board.ReadTcpIpParameters(p, 2000));
    EXPECT_EQ(DottedAddress(p.IpAddr), "192.168.0.1");
}

TEST(BoardRequests, ParameterFourWithAnotherLengthIsAcceptedUnchanged) {
    BoardFixture f(Silent());
    f.CreateEngine();
    // One byte follows the echo 03 04 instead of the 25 of a full block. The call returns true and
    // leaves p alone, so true does not prove that p was filled.
    AckSoon(f, QByteArray::fromHex("030401"));
    BoardNetworkParams p;
    p.TcpPort = 99;
    EXPECT_TRUE(f.board.ReadTcpIpParameters(p, 2000));
    EXPECT_EQ(p.TcpPort, 99);
}

TEST(BoardRequests, RomVersionAndModelNameComeFromTheBoard) {
    BoardFixture f;
    f.CreateEngine();
    EXPECT_TRUE(f.board.ReadRomVersion());
    EXPECT_EQ(f.state.RomVersion, "1040QVB00");
    EXPECT_TRUE(f.board.ReadModelName());
    EXPECT_TRUE(f.state.modelName.contains("MX-RT01"));
}

struct TextReadCase {
    const char* name;
    uint8_t subCommand;
    bool (BoardRequests::*read)();
    QString MainState::*text;
    const char* afterStaleAnswer;  // the text when the answer was another request's
};

class BoardTextRead : public ::testing::TestWithParam<TextReadCase> {};

// An acknowledgement left over from another request (here the mode read's)
// is no answer: it must not pass for an empty version or model.
TEST_P(BoardTextRead, TakesOnlyAnAnswerEchoingItsSubCommand) {
    const auto& c = GetParam();
    BoardFixture f(Silent());
    f.CreateEngine();
    f.state.*c.text = "kept";
    AckSoon(f, QByteArray::fromHex("00") + "1050QVB00");
    EXPECT_FALSE((f.board.*c.read)());
    // A failed version read clears its text, a failed model read keeps the old one.
    EXPECT_EQ(f.state.*c.text, c.afterStaleAnswer);
    AckSoon(f, QByteArray(1, static_cast<char>(c.subCommand)) + "1050QVB00");
    EXPECT_TRUE((f.board.*c.read)());
    EXPECT_EQ(f.state.*c.text, "1050QVB00");
}

INSTANTIATE_TEST_SUITE_P(
    Reads, BoardTextRead,
    ::testing::Values(TextReadCase{"RomVersion", link::kSubRomVersion,
                                   &BoardRequests::ReadRomVersion, &MainState::RomVersion, ""},
                      TextReadCase{"ModelName", link::kSubModelName, &BoardRequests::ReadModelName,
                                   &MainState::modelName, "kept"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardRequests, RestartDumpComesAfterItsHeadingWhileDebugIsOn) {
    BoardFixture f;
    f.CreateEngine().fDebugLog = 1;
    f.log.fDiagLog = 1;
    EXPECT_TRUE(f.board.RestartBoard(2000));
    const int heading = f.logPane.Lines().indexOf("RESTART_CMD: ");
    ASSERT_GE(heading, 0);
    // The frame carries one data byte, 0A, the restart; 55 is the sum of the six bytes before it
    // (02+00+45+01+0A+03).
    EXPECT_EQ(f.logPane.Lines().at(heading + 1), "02 00 45 01 0A 03 55 0D ");
}

TEST(BoardRequests, WithoutAnEngineEveryRequestFails) {
    BoardFixture f;
    uint16_t mode = 0;
    EXPECT_FALSE(f.board.GetOperationMode(mode, 100));
    EXPECT_FALSE(f.board.RestartBoard(100));
    EXPECT_FALSE(f.board.ReadRomVersion());
    EXPECT_FALSE(f.board.ReadTargetId());
}

}  // namespace
}  // namespace qvb
