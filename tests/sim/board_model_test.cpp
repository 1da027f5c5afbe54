/*
 * Drives the simulated board directly, with no device and no real waiting: a test passes in bytes
 * and a time in milliseconds, and gets back frames stamped with the time they are due. The board
 * keeps its state between calls, so a test can store a mode, prepare the access point or finish an
 * upload and then ask again to see the effect. A Scenario given at construction sets delays,
 * identity and deliberate misbehaviour. Expected answers are mostly literal frames, which keeps
 * the tests independent of the code that builds them.
 */
#include "sim/board_model.h"

#include <gtest/gtest.h>

#include "link/frame.h"

namespace qvb::sim {
namespace {

// fromHex skips characters that are not hex digits, so blanks in these strings mean nothing, even
// where they split a byte.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}
QByteArray Request(const char* data, uint8_t id = 0) {
    return link::BuildRequest(id, Hex(data));
}

// All bytes the board sends for one input, in order.
QByteArray Bytes(const std::vector<Output>& out) {
    // The due times are dropped here; tests about timing look at the Output entries themselves.
    QByteArray all;
    for (const Output& o : out) {
        all += o.bytes;
    }
    return all;
}

// Time moves only as far as nowMs says, so a test can jump minutes ahead at no cost. Left at 0,
// the request arrives at time zero.
QByteArray Ask(BoardModel& board, const char* data, uint32_t nowMs = 0) {
    return Bytes(board.Receive(Request(data), nowMs));
}

// `name` is also used as the test's name, so it must be made of letters, digits and underscores.
struct AnswerCase {
    const char* name;
    const char* request;  // data bytes of the request
    const char* answer;   // the whole answer frame
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Literal frames, laid out where the tool reads them (state: mode at [5..6],
// joined flag [7], port [9..10], address [11..14]; AP info: address [6..9] LE,
// port [10..11], name from [12]; target ID at [9..10]; parameter 4 LEN 27).
TEST_P(BoardAnswers, AnswerIsByteExact) {
    // A new board for each case, so that a restart or a write in one cannot colour the next. Both
    // sides are compared as spaced hex to make a mismatch readable.
    BoardModel board;
    EXPECT_EQ(Ask(board, GetParam().request).toHex(' '), Hex(GetParam().answer).toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    EverySubCommand, BoardAnswers,
    ::testing::Values(
        AnswerCase{"state", "00", "0200300B000300000 0A00CC0A80401035C0D"},
        AnswerCase{"ap_info", "0371", "02003014037101 04A8C0A00C5156422D45535033322D415003F70D"},
        AnswerCase{"rom_version", "90", "0200300A903130343051564230300 3DD0D"},
        AnswerCase{"model_name", "93", "0200300C93504C372D4D582D5254303103AD0D"},
        AnswerCase{"target_id", "05", "0200300705000000003412 03870D"},
        AnswerCase{"ssid", "0302", "020030090302515642 2D4C414E03340D"},
        AnswerCase{"password", "0303", "0200300E030371766 22D6C616E2D7061737303DE0D"},
        AnswerCase{"tcp_ip_block", "0304",
                   "0200301B03044000FFFFFF2C230A00A8C02D230100A8C0000000000000000003 0E0D"},
        AnswerCase{"restart", "0A", "020030010A03400D"},
        AnswerCase{"prepare_with_flag", "0B0201", "020030010B03410D"},
        AnswerCase{"prepare_without_flag", "0B02", "020030010B03410D"},
        AnswerCase{"set_mode", "010000", "0200300101 03370D"},
        AnswerCase{"write_ssid", "0402414243", "0200300204020 33D0D"},
        AnswerCase{"unknown_sub_command", "77", "0200310144037B0D"},
        AnswerCase{"unknown_parameter", "0305", "0200310144037B0D"},
        AnswerCase{"set_mode_too_short", "0100", "020031014103780D"},
        AnswerCase{"tcp_ip_block_too_short", "0404010203", "020031014103780D"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardModel, AnswersWhateverTheChunking) {
    BoardModel board;
    const QByteArray two = Request("90") + Request("0A");
    QByteArray answers;
    // One byte per call: the model has to keep a half-received frame between calls and answer on
    // the byte that completes it.
    for (const char c : two) {
        answers += Bytes(board.Receive(QByteArray(1, c), 0));
    }
    EXPECT_EQ(answers, Hex("0200300A90313034305156423030 03DD0D 020030010A03400D"));
    EXPECT_EQ(board.State().requests, 2);
}

TEST(BoardModel, BadSumGetsNack42AndTheLinkRecovers) {
    BoardModel board;
    QByteArray corrupt = Request("90");
    // Byte [6] is the sum of this 8-byte request, so DB becomes DC. The refused frame is not
    // counted as a request, and the next one must be read from a clean start.
    corrupt[6] = static_cast<char>(corrupt[6] + 1);
    EXPECT_EQ(Bytes(board.Receive(corrupt, 0)), Hex("020031014203790D"));
    EXPECT_EQ(board.State().requests, 0);
    EXPECT_EQ(Ask(board, "0A"), Hex("020030010A03400D"));
}

TEST(BoardModel, FrameWithoutCrIsDroppedSilently) {
    BoardModel board;
    QByteArray broken = Request("90");
    // Byte [7] is where the closing 0D belongs.
    broken[7] = 0x0E;
    EXPECT_TRUE(board.Receive(broken, 0).empty());
    // The byte after the CR position closes the broken frame; then all is well.
    EXPECT_TRUE(board.Receive(Hex("FF"), 0).empty());
    EXPECT_EQ(Ask(board, "0A"), Hex("020030010A03400D"));
}

TEST(BoardModel, AnswerCarriesTheRequestsIdAndItsDelay) {
    Scenario s;
    s.answerDelayMs = 40;
    BoardModel board(s);
    const auto out = board.Receive(Request("0A", 7), 1000);
    ASSERT_EQ(out.size(), 1u);
    // Due at 1000 + 40. The id 7 comes back in byte [1] and raises the sum from 40 to 47.
    EXPECT_EQ(out[0].atMs, 1040u);
    EXPECT_EQ(out[0].bytes, Hex("020730010A03470D"));
}

TEST(BoardModel, SetModeIsStoredAndTakesEffectAtRestart) {
    BoardModel board;
    // The mode is sent low byte first, so 02 01 means 0x0102. The state answer shows the stored
    // mode at once, while activeMode keeps the starting value 3 until the restart.
    Ask(board, "010201");
    EXPECT_EQ(Ask(board, "00").mid(5, 2), Hex("0201"));  // the tool keeps [5..6]
    EXPECT_EQ(board.State().activeMode, 3);
    Ask(board, "0A");
    EXPECT_EQ(board.State().activeMode, 0x0102);
    EXPECT_EQ(board.State().restarts, 1);
}

// Byte [7] of the state answer tells the tool the PC has joined the access
// point; it counts from the prepare request.
TEST(BoardModel, JoinedFlagFollowsPrepareAndJoinDelay) {
    Scenario s;
    s.joinDelayMs = 1500;
    BoardModel board(s);
    EXPECT_EQ(Ask(board, "00", 0)[7], 0);
    // Prepared at 1000 with a delay of 1500, so 2499 is the last millisecond without the flag and
    // 2500 the first with it.
    Ask(board, "0B0201", 1000);
    EXPECT_EQ(Ask(board, "00", 2499)[7], 0);
    EXPECT_FALSE(board.PcJoined(2499));
    EXPECT_EQ(Ask(board, "00", 2500)[7], 1);
    Ask(board, "0A", 3000);
    EXPECT_EQ(Ask(board, "00", 3001)[7], 0) << "a restart shuts the access point";
}

TEST(BoardModel, JoinKnobs) {
    Scenario never;
    never.neverJoined = true;
    BoardModel a(never);
    Ask(a, "0B0201", 0);
    // Ten simulated minutes after the prepare request, the flag is still clear.
    EXPECT_EQ(Ask(a, "00", 600000)[7], 0);

    Scenario up;
    up.apUpAtStart = true;
    BoardModel b(up);
    EXPECT_EQ(Ask(b, "00", 0)[7], 1);
}

TEST(BoardModel, JoinDelayAcrossTheTickWrap) {
    Scenario s;
    s.joinDelayMs = 100;
    BoardModel board(s);
    // The clock wraps 0x40 = 64 ms after this request. At 0x10 there are 64 + 16 = 80 ms gone, too
    // few; at 0x24 there are 64 + 36 = 100, exactly the delay. Elapsed time therefore has to be
    // taken modulo 2^32.
    Ask(board, "0B0201", 0xFFFFFFC0u);
    EXPECT_FALSE(board.PcJoined(0x10));
    EXPECT_TRUE(board.PcJoined(0x24));
}

// The USB-mode case: the first set-mode is acknowledged late, while other
// requests are answered at once.
TEST(BoardModel, SetModeAckDelayAppliesToTheFirstSetOnly) {
    Scenario s;
    s.setModeAckDelayMs = 20000;
    BoardModel board(s);
    const auto late = board.Receive(Request("010000"), 100);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].atMs, 20100u);
    // Answered at its own time, ahead of the acknowledgement still due at 20100, so outputs do not
    // wait for one another. The new mode is already stored although its acknowledgement is still
    // to come.
    const auto state = board.Receive(Request("00"), 200);
    EXPECT_EQ(state[0].atMs, 200u + s.answerDelayMs);
    EXPECT_EQ(state[0].bytes.mid(5, 2), Hex("0000"));
    EXPECT_EQ(board.Receive(Request("010000"), 300)[0].atMs, 300u + s.answerDelayMs);
}

TEST(BoardModel, UploadOkReportsOkAndNewVersionAfterRestart) {
    BoardModel board;
    // Nobody asks for this frame: type 44 carries the two letters of the result, here 4F 4B for
    // OK.
    const auto out = board.FinishUpload({true, QByteArray("1050QVB00")}, 5000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, Hex("020044024F4B03E50D"));
    EXPECT_GT(out[0].atMs, 5000u);
    // Five bytes come before the text: 02, id, type, LEN and the sub-command.
    EXPECT_EQ(Ask(board, "90").mid(5, 9), "1040QVB00") << "not before the restart";
    Ask(board, "0A");
    EXPECT_EQ(Ask(board, "90").mid(5, 9), "1050QVB00");
}

// `good` is how the transfer itself ended, while `resultBr` makes the board report BR even after a
// good one. `versionAfter` replaces the version the board shows after the restart; with nullopt
// there is no replacement.
struct UploadCase {
    const char* name;
    bool good;
    bool resultBr;
    std::optional<QByteArray> versionAfter;
    const char* resultFrame;
    const char* versionAfterRestart;
};
void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadResults : public ::testing::TestWithParam<UploadCase> {};

TEST_P(UploadResults, ResultTextAndVersion) {
    const UploadCase& c = GetParam();
    Scenario s;
    s.resultBr = c.resultBr;
    s.versionAfterUpdate = c.versionAfter;
    BoardModel board(s);
    EXPECT_EQ(Bytes(board.FinishUpload({c.good, QByteArray("1050QVB00")}, 0)), Hex(c.resultFrame));
    Ask(board, "0A");
    EXPECT_EQ(Ask(board, "90").mid(5, 9), c.versionAfterRestart);
}

// Both BR cases keep the old version through the restart. The last case reports OK and still comes
// up with a version other than the uploaded one.
INSTANTIATE_TEST_SUITE_P(Scenarios, UploadResults,
                         ::testing::Values(UploadCase{"failed_upload", false, false, std::nullopt,
                                                      "020044024252 03DF0D", "1040QVB00"},
                                           UploadCase{"br_knob", true, true, std::nullopt,
                                                      "02004402425203DF0D", "1040QVB00"},
                                           UploadCase{"wrong_version", true, false,
                                                      QByteArray("1050QVB99"), "020044024F4B03E50D",
                                                      "1050QVB99"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoardModel, SilentKnobs) {
    Scenario silent;
    silent.silent = true;
    BoardModel a(silent);
    EXPECT_TRUE(a.Receive(Request("90"), 0).empty());
    // Silence covers the unasked upload result as well as answers to requests.
    EXPECT_TRUE(a.FinishUpload({true, QByteArray("1050QVB00")}, 0).empty());

    Scenario first;
    first.silentFirstRequests = 2;
    BoardModel b(first);
    EXPECT_TRUE(b.Receive(Request("00"), 0).empty());
    EXPECT_TRUE(b.Receive(Request("00"), 0).empty());
    EXPECT_FALSE(b.Receive(Request("00"), 0).empty());
}

TEST(BoardModel, NackKnobAnswersTheChosenSubCommandOnly) {
    Scenario s;
    // Keyed by sub-command; the value is the refusal code sent back as data.
    s.nackFor[0x90] = 0x46;
    BoardModel board(s);
    EXPECT_EQ(Ask(board, "90"), Hex("0200310146037D0D"));
    EXPECT_EQ(Ask(board, "0A"), Hex("020030010A03400D"));
}

TEST(BoardModel, ParameterNackKnobAnswersThatParameterOnly) {
    Scenario s;
    // Keyed by the parameter after sub-command 03, so reading parameter 02 must still be accepted.
    s.nackForParam[0x71] = 0x46;
    BoardModel board(s);
    EXPECT_EQ(Ask(board, "0371"), Hex("0200310146037D0D"));
    EXPECT_EQ(static_cast<uint8_t>(Ask(board, "0302").at(2)), link::kAck);
}

TEST(BoardModel, GarbageBeforeEveryFrameAndOneBadSum) {
    Scenario s;
    s.garbage = Hex("FF00550D");
    // Answers are counted from 1, so the first and third keep a good sum.
    s.badSumOnAnswer = 2;
    BoardModel board(s);
    EXPECT_EQ(Ask(board, "0A"), Hex("FF00550D 020030010A03400D"));
    // Drops the four garbage bytes so that [6] is the sum of the frame itself.
    const QByteArray second = Ask(board, "0A").mid(4);
    EXPECT_NE(static_cast<uint8_t>(second[6]), link::FrameSum(second));
    EXPECT_EQ(Ask(board, "0A"), Hex("FF00550D 020030010A03400D"));
}

TEST(BoardModel, ParametersWrittenAreReadBack) {
    BoardModel board;
    Ask(board, "0402 4E4557");  // SSID "NEW"
    EXPECT_EQ(Ask(board, "0302"), link::BuildFrame(0, link::kAck, Hex("0302 4E4557")));
    const char* block = "0404 20 00FFFFFF 2C23 0A00A8C0 2D23 0100A8C0 01020304 05060708";
    EXPECT_EQ(Ask(board, block), Hex("0200300204040 33F0D"));
    const QByteArray answer = Ask(board, "0304");
    // 27 is the two bytes 03 04 plus the 25-byte block. The block starts at [6] of the answer and
    // after two bytes of the request.
    EXPECT_EQ(static_cast<uint8_t>(answer[3]), 27);
    EXPECT_EQ(answer.mid(6, 25), Hex(block).mid(2));
}

TEST(BoardModel, IdentityComesFromTheScenario) {
    Scenario s;
    s.romVersion = "2050QVB00";
    s.modelName = "";
    s.targetId = 0xBEEF;
    BoardModel board(s);
    // The literal is split because a hex escape takes in as many hex digits as follow; joined, the
    // 2050 would become part of it.
    EXPECT_EQ(Ask(board, "90"), link::BuildFrame(0, link::kAck,
                                                 "\x90"
                                                 "2050QVB00"));
    // An empty name leaves the sub-command as the sole data byte, so LEN is 1.
    EXPECT_EQ(Ask(board, "93"), Hex("020030019303C90D"));
    EXPECT_EQ(Ask(board, "05").mid(9, 2), Hex("EFBE"));
}

TEST(BoardModel, ApNameLengthFollowsLen) {
    Scenario s;
    s.apName = "";
    BoardModel board(s);
    const QByteArray answer = Ask(board, "0371");
    // With no name left, LEN is 2 for 03 71, 4 for the address and 2 for the port.
    EXPECT_EQ(static_cast<uint8_t>(answer[3]), 8);
}

}  // namespace
}  // namespace qvb::sim
