// What each response code does to the waits' state and to the log.
#include <gtest/gtest.h>

#include <cstring>

#include "link/response_texts.h"
#include "tests/link/link_fixture.h"
#include "tests/support/row_name.h"

namespace qvb::link::test {
namespace {

// A complete frame: start 02, ID 00, code 30, length 01, one data byte 90, end 03, sum C6 and a
// closing 0D. The sum covers all bytes before it: 02+00+30+01+90+03 = C6.
constexpr char kAckFrame[] = "020030019003C60D";

// Starts each case with a known ACK in RecvBuf and no answer pending. A case can then tell whether
// a frame replaced the buffer or left it alone.
class Dispatch : public LinkFixture {
protected:
    void SetUp() override {
        Create();
        Verbose();
        Receive(kAckFrame);  // RecvBuf holds an ACK before each case
        Drain();
        // The ACK just drained has set the kind. Left in place it would count as an answer no wait
        // has taken, and later frames would be treated differently.
        engine->RespKind = kKindNone;
    }
    void DispatchFrame(uint8_t code, const QByteArray& data) {
        Receive(BuildFrame(0, code, data));
        Drain();
    }
};

struct RouteCase {
    uint8_t code;
    int kind;         // RespKind afterwards
    bool keepsFrame;  // RecvBuf replaced by this frame
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << "code_" << QString::number(c.code, 16).toUpper().toStdString();
}

// Dispatch already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Routing : public Dispatch, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, SetsTheKindAndKeepsOnlyAckNackAndGateFrames) {
    const auto& c = GetParam();
    const QByteArray frame = BuildFrame(0, c.code, Hex("0A0B"));
    Receive(frame);
    Drain();
    EXPECT_EQ(engine->RespKind, c.kind);
    // For a code that is not kept, the buffer must still hold the ACK from SetUp, not merely lack
    // the new frame.
    EXPECT_EQ(RecvFrame(), c.keepsFrame ? frame : Hex(kAckFrame));
}

INSTANTIATE_TEST_SUITE_P(Codes, Routing,
                         ::testing::Values(RouteCase{kAck, kKindAck, true},
                                           RouteCase{kNack, kKindNack, true},
                                           RouteCase{kResultText, kKindResultText, false},
                                           RouteCase{kMessage, kKindNone, false},
                                           RouteCase{kGateReport, kKindGate, true},
                                           RouteCase{kUid2Report, kKindUid2, false},
                                           RouteCase{kTagTextReportL, kKindTagTextL, false},
                                           RouteCase{kLcdReport, kKindLcd, false},
                                           RouteCase{kTagTextReportD, kKindTagTextD, false},
                                           RouteCase{kMultiTagReport, kKindMultiTag, false},
                                           RouteCase{kTagTypeReport, kKindTagType, false},
                                           RouteCase{0x32, kKindNone, false},
                                           RouteCase{0x00, kKindNone, false}),
                         qvb::test::PrintedRowName());

TEST_F(Dispatch, AKeptFrameIsCompleteWithSumAndCrAndNothingStaleAfterIt) {
    // The longer frame goes first so that it can leave something behind. Its end byte 03 lands at
    // index 8, just past the eight bytes of the second frame, and has to read 0 afterwards. The
    // second frame's sum is 02+00+30+01+05+03 = 3B.
    DispatchFrame(kAck, Hex("05414243"));
    DispatchFrame(kAck, Hex("05"));
    EXPECT_EQ(RecvFrame(), Hex("020030010503 3B0D"));
    EXPECT_EQ(engine->RecvBuf[8], 0);
}

TEST_F(Dispatch, UnknownCodeIsAFormatError) {
    DispatchFrame(0x7A, Hex("00"));
    EXPECT_EQ(logPane.Lines(), QStringList{"レスポンスフォーマットエラー"});
}

// A result text with the expected fUpdateResult and fUpdateOK. "BR" counts as a result too, but
// with the OK flag at 0.
struct ResultCase {
    const char* text;
    int result;
    int ok;
};

// The length is part of the name because "OK" and "OK " would otherwise be hard to tell apart; the
// second ends in "_len3".
void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << "text_" << c.text << "_len" << std::strlen(c.text);
}

class ResultText : public Dispatch, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultText, OnlyExactlyOkOrBrSetsTheUpdateFlags) {
    // 7 is a value the dispatcher does not set for either verdict, so finding it again proves that
    // the flag was not touched.
    engine->fUpdateOK = 7;  // untouched unless the text is recognised
    DispatchFrame(kResultText, GetParam().text);
    EXPECT_EQ(engine->fUpdateResult, GetParam().result);
    EXPECT_EQ(engine->fUpdateOK, GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(Texts, ResultText,
                         ::testing::Values(ResultCase{"OK", 1, 1}, ResultCase{"BR", 1, 0},
                                           ResultCase{"ok", 0, 7}, ResultCase{"OK ", 0, 7},
                                           ResultCase{"", 0, 7}, ResultCase{"BRR", 0, 7}),
                         qvb::test::PrintedRowName());

// The verdict after an update comes unasked; behind an answer that no wait
// has taken yet it records the result but leaves the answer for the wait.
TEST_F(Dispatch, AVerdictBehindAnUntakenAnswerLeavesTheAnswer) {
    for (const uint8_t code : {kAck, kNack, kGateReport}) {
        // The engine lives through all three rounds, so both fields are reset. Otherwise the
        // previous round's kind would still be pending, and a leftover fUpdateResult of 1 would
        // satisfy the last check.
        engine->RespKind = kKindNone;
        engine->fUpdateResult = 0;
        const QByteArray answer = BuildFrame(0, code, Hex("01"));
        // Both frames arrive in one piece, so the verdict is dispatched before any wait could take
        // the answer.
        Receive(answer + BuildFrame(0, kResultText, "BR"));
        Drain();
        EXPECT_EQ(RecvFrame(), answer);
        EXPECT_NE(engine->RespKind, kKindResultText) << int(code);
        EXPECT_EQ(engine->fUpdateResult, 1);
    }
}

struct UnaskedCase {
    const char* name;
    uint8_t code;
};

class UnaskedReport : public Dispatch, public ::testing::WithParamInterface<UnaskedCase> {};

// Tag and LCD reports come unasked too: one in the same tick as an answer
// must not hide it from the wait.
TEST_P(UnaskedReport, BehindAnUntakenAnswerLeavesTheAnswer) {
    const std::pair<uint8_t, int> answers[] = {
        {kAck, kKindAck}, {kNack, kKindNack}, {kGateReport, kKindGate}};
    for (const auto& [answerCode, kind] : answers) {
        // Clears the answer of the previous round, which nobody has taken.
        engine->RespKind = kKindNone;
        const QByteArray answer = BuildFrame(0, answerCode, Hex("01"));
        // The same ten data bytes serve for every report code. What the report logs is not checked
        // here, only that the answer survives it.
        Receive(answer + BuildFrame(0, GetParam().code, Hex("0900000000000000000A")));
        Drain();
        EXPECT_EQ(RecvFrame(), answer) << int(answerCode);
        // The kind has to survive as well as the frame, since a wait depends on it to recognise
        // its answer.
        EXPECT_EQ(engine->RespKind, kind) << int(answerCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, UnaskedReport,
                         ::testing::Values(UnaskedCase{"Uid2", kUid2Report},
                                           UnaskedCase{"TagTextL", kTagTextReportL},
                                           UnaskedCase{"Lcd", kLcdReport},
                                           UnaskedCase{"TagTextD", kTagTextReportD},
                                           UnaskedCase{"MultiTag", kMultiTagReport},
                                           UnaskedCase{"TagType", kTagTypeReport}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dispatch, AMessageFrameLogsItsTextAfterTheM) {
    // The leading M marks the text and is not logged; without it, as in the next test, the frame
    // is ignored.
    DispatchFrame(kMessage, "Mboard ready");
    EXPECT_EQ(logPane.Lines(), QStringList{"board ready"});
}

TEST_F(Dispatch, AMessageFrameWithoutMChangesNothing) {
    DispatchFrame(kMessage, "Xboard ready");
    EXPECT_TRUE(logPane.Lines().isEmpty());
    EXPECT_EQ(engine->RespKind, kKindNone);
}

TEST_F(Dispatch, SecondUidIsLoggedMostSignificantByteFirst) {
    // The first data byte is not part of the UID. The eight after it arrive lowest byte first and
    // are logged in reverse.
    DispatchFrame(kUid2Report, Hex("00 0102030405060708"));
    EXPECT_EQ(logPane.Lines(), QStringList{"UID2: 0807060504030201"});
    EXPECT_EQ(RecvFrame(), Hex(kAckFrame));
}

TEST_F(Dispatch, AShortSecondUidShowsOnlyTheBytesItHas) {
    // With two bytes after the leading one, the reversal runs over those two and nothing is
    // padded.
    DispatchFrame(kUid2Report, Hex("00 0A0B"));
    EXPECT_EQ(logPane.Lines(), QStringList{"UID2: 0B0A"});
}

TEST_F(Dispatch, NackLogsTheTextOfItsCode) {
    // Codes 05 and 0A take their text from a second byte, here 03 and 0B. Code 46 needs none, so
    // its frame carries a single data byte.
    DispatchFrame(kNack, Hex("0503"));
    DispatchFrame(kNack, Hex("0A0B"));
    DispatchFrame(kNack, Hex("46"));
    EXPECT_EQ(logPane.Lines(), (QStringList{"The option is not supported.", "Insufficient power",
                                            "PassWordエラー"}));
}

TEST_F(Dispatch, DispatchLinesNeedTheDebugSwitch) {
    // Turned off after SetUp, so the same frames that log a line in other tests must now stay
    // silent.
    engine->fDebugLog = 0;
    DispatchFrame(kNack, Hex("01"));
    DispatchFrame(0x7A, Hex("00"));
    EXPECT_TRUE(logPane.Lines().isEmpty());
}

// The DATA bytes in hex, report type first, and the log lines in the order they must appear.
struct LcdCase {
    const char* data;
    QStringList lines;
};

void PrintTo(const LcdCase& c, std::ostream* os) {
    *os << "data_" << c.data;
}

class LcdReport : public Dispatch, public ::testing::WithParamInterface<LcdCase> {};

TEST_P(LcdReport, LogsByReportType) {
    DispatchFrame(kLcdReport, Hex(GetParam().data));
    EXPECT_EQ(logPane.Lines(), GetParam().lines);
}

// After type 03 come seconds, minutes, hours, day, month, weekday and year, two decimal digits to
// a byte. In the masked row D9 becomes 59 seconds, F9 79 minutes, F3 33 hours, F1 day 31 and 92
// month 12, so tens bits are removed but the value is not range-checked. The year is added to
// 2000, and the clock line comes before the line naming the report. An unknown type such as 04
// logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Types, LcdReport,
    ::testing::Values(
        LcdCase{"00", {"LCDB_RWLCDDATA受信"}}, LcdCase{"01", {"LCDB_SWINFO受信"}},
        LcdCase{"02", {"LCDB_RWRTCDATA受信"}},
        LcdCase{"03 07 05 09 17 05 05 24", {"2024/5/17(Fri) 9:5:7 ", "LCDB_RDRTCDATA受信"}},
        // tens bits beyond the field are masked; month 12 by bit 4; weekday 0 and 7 unnamed
        LcdCase{"03 D9 F9 F3 F1 92 00 99", {"2099/12/31() 33:79:59 ", "LCDB_RDRTCDATA受信"}},
        LcdCase{"03 00 00 00 01 01 07 00", {"2000/1/1() 0:0:0 ", "LCDB_RDRTCDATA受信"}},
        LcdCase{"03 00 00 00 01 01 01 00", {"2000/1/1(Mon) 0:0:0 ", "LCDB_RDRTCDATA受信"}},
        // a clock report cut short: no clock line, nothing read past the frame
        LcdCase{"03 07 05", {"LCDB_RDRTCDATA受信"}}, LcdCase{"04", {}}),
    qvb::test::PrintedRowName());

struct TagCase {
    const char* data;
    QStringList lines;
};

void PrintTo(const TagCase& c, std::ostream* os) {
    *os << "data_" << c.data;
}

class TagTypeReport : public Dispatch, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TagTypeReport, LogsByTagType) {
    DispatchFrame(kTagTypeReport, Hex(GetParam().data));
    EXPECT_EQ(logPane.Lines(), GetParam().lines);
}

// Type 08 holds up to three fields, each led by its length: 02 AA BB is the UII, 01 CC the data
// and 03 11 22 33 the TID. The UII line appears even when its length is missing, the other two
// only when their length byte is there, so "08 00" gives one line and "08 00 00" two. A length of
// FF with one byte left shows that one byte. Type 07 logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Types, TagTypeReport,
    ::testing::Values(TagCase{"07 01 02", {}},
                      TagCase{"09 01 02 03 04 05 06 07", {"DEBG: 01 02 03 04 05 0607"}},
                      TagCase{"0A 01 02", {"DEBG: 01 02 "}}, TagCase{"09", {"DEBG: "}},
                      TagCase{"08 02 AA BB 01 CC 03 11 22 33",
                              {"UII  : AA BB ", "data : CC ", "TID  : 11 22 33 "}},
                      TagCase{"08 02 AA BB", {"UII  : AA BB "}},
                      TagCase{"08 00 00", {"UII  : ", "data : "}}, TagCase{"08 00", {"UII  : "}},
                      TagCase{"08", {"UII  : "}},
                      // lengths running past the DATA are cut at the ETX
                      TagCase{"08 05 AA BB", {"UII  : AA BB "}},
                      TagCase{"08 01 AA FF CC", {"UII  : AA ", "data : CC "}}),
    qvb::test::PrintedRowName());

struct NackCase {
    uint8_t code;
    // Matters only for codes 05 and 0A; the other rows pass 0.
    uint8_t detail;
    const char* text;
};

void PrintTo(const NackCase& c, std::ostream* os) {
    *os << "nack_" << QString::number(c.code, 16).toUpper().toStdString() << "_"
        << QString::number(c.detail, 16).toUpper().toStdString();
}

// Calls NackText directly, so it needs no engine or link, unlike the suites above.
class NackTexts : public ::testing::TestWithParam<NackCase> {};

TEST_P(NackTexts, MatchTheBoardsWording) {
    // The literals are decoded as UTF-8 and compared in full, so the full-width characters and
    // punctuation have to match too.
    EXPECT_EQ(NackText(GetParam().code, GetParam().detail), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NackTexts,
    ::testing::Values(
        NackCase{0x01, 0, "CRCエラー"}, NackCase{0x02, 0, "CMD_TIME_OVER受信"},
        NackCase{0x03, 0, "タグデータ受信エラー"}, NackCase{0x04, 0, "タグからの応答なし"},
        NackCase{0x41, 0, "データ数エラー"}, NackCase{0x42, 0, "コマンドのサム値エラー"},
        NackCase{0x43, 0, "コマンドのＩＤ値のエラー"}, NackCase{0x44, 0, "不正なコマンド"},
        NackCase{0x45, 0, "２度読みエラーー"}, NackCase{0x46, 0, "PassWordエラー"},
        NackCase{0x00, 0, "??? NACK受信"}, NackCase{0x06, 0, "??? NACK受信"},
        NackCase{0x09, 0, "??? NACK受信"}, NackCase{0x47, 0, "??? NACK受信"},
        NackCase{0x05, 0x01,
                 "The command is not supported, i.e. the request code is not recognised."},
        NackCase{0x05, 0x02, "he command is not recognised, for example: a format error occurred."},
        NackCase{0x05, 0x03, "The option is not supported."},
        NackCase{0x05, 0x0F, "Unknown error."},
        NackCase{0x05, 0x10, "The specified block is not available (doesn’t exist)."},
        NackCase{0x05, 0x11,
                 "The specified block is already -locked and thus cannot be locked again"},
        NackCase{0x05, 0x12, "The specified block is locked and its content cannot be changed."},
        NackCase{0x05, 0x13, "The specified block was not successfully programmed."},
        NackCase{0x05, 0x14, "The specified block was not successfully locked."},
        NackCase{0x05, 0x15, "The specified block is read-protected."},
        NackCase{0x05, 0xA0, "? 'DF' Custom command error codes"},
        NackCase{0x05, 0x16, "? 'DF' Custom command error codes"},
        NackCase{0x05, 0x00, "? 'DF' Custom command error codes"},
        NackCase{0x0A, 0x00, "Other error"}, NackCase{0x0A, 0x03, "Memory overrun"},
        NackCase{0x0A, 0x04, "Memory locked"}, NackCase{0x0A, 0x0B, "Insufficient power"},
        NackCase{0x0A, 0x0F, "Non-specific error"}, NackCase{0x0A, 0x01, "??? error"}),
    qvb::test::PrintedRowName());

}  // namespace
}  // namespace qvb::link::test
