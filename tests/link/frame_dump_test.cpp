// Frame dumps: every trace shows frames through one masking rule.
#include <gtest/gtest.h>

#include "link/frame.h"
#include "link/frame_dump.h"

namespace qvb::link {
namespace {

// `from` is the index of the first byte to dump, counted from the STX. Each item in the expected
// text, the word "redacted" included, is followed by a space.
struct DumpCase {
    const char* name;
    QByteArray frame;
    int from;
    QString dump;
};

QByteArray Request(const QByteArray& data) {
    return BuildRequest(0, data);
}

QByteArray Ack(const QByteArray& data) {
    return BuildFrame(0, kAck, data);
}

class FrameDumps : public testing::TestWithParam<DumpCase> {};

TEST_P(FrameDumps, ShowOnlyWhatCarriesNoSecret) {
    const DumpCase& c = GetParam();
    EXPECT_EQ(FrameDump(c.frame, c.from), c.dump);
    // The rows that dump from the start show "redacted" exactly for a secret.
    if (c.from == 0) {
        // Limited to dumps from the start because a later one may lack the word although the frame
        // has a secret, as the row starting at 6 does.
        EXPECT_EQ(CarriesSecret(c.frame), c.dump.contains(QStringLiteral("redacted")));
    }
}

// LEN is 0A: two sub-command bytes at indexes 4 and 5, then eight password bytes from index 6.
const QByteArray kPasswordWrite = Request(QByteArray::fromHex("0403") + "Secret12");
const QByteArray kPasswordAnswer = Ack(QByteArray::fromHex("0303") + "Secret12");

// The word "redacted" goes with the last sub-command byte: a dump from 5 prints it, one from 6
// prints nothing, so a frame traced in pieces shows it once. left(7) keeps a single password byte,
// and that is already masked. With LEN 2 there is no password, so sub-command 03 03 is dumped
// whole, SUM and CR included.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameDumps,
    testing::Values(
        DumpCase{"PasswordWrite", kPasswordWrite, 0, "02 00 45 0A 04 03 redacted "},
        DumpCase{"PasswordReadAnswer", kPasswordAnswer, 0, "02 00 30 0A 03 03 redacted "},
        DumpCase{"PasswordWriteCutAfterSubCommand", kPasswordWrite.left(7), 0,
                 "02 00 45 0A 04 03 redacted "},
        DumpCase{"PasswordWriteFromItsSecondSubCommandByte", kPasswordWrite, 5, "03 redacted "},
        DumpCase{"PasswordWriteAfterTheRedaction", kPasswordWrite, 6, ""},
        DumpCase{"PasswordReadRequestHasNoSecret", Request(QByteArray::fromHex("0303")), 0,
                 "02 00 45 02 03 03 03 52 0D "},
        DumpCase{"EmptyPasswordAnswer", Ack(QByteArray::fromHex("0303")), 0,
                 "02 00 30 02 03 03 03 3D 0D "},
        DumpCase{"SsidWriteIsShown", Request(QByteArray::fromHex("0402") + "AB"), 0,
                 "02 00 45 04 04 02 41 42 03 D7 0D "},
        DumpCase{"SsidWriteFromTheMiddle", Request(QByteArray::fromHex("0402") + "AB"), 8,
                 "03 D7 0D "},
        DumpCase{"NoiseWithoutStx", QByteArray::fromHex("4104030303"), 0, "41 04 03 03 03 "},
        DumpCase{"Empty", QByteArray(), 0, ""}),
    [](const testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvb::link
