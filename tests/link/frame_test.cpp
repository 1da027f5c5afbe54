#include "link/frame.h"

#include <gtest/gtest.h>

#include "link/frame_assembler.h"
#include "tests/support/row_name.h"

namespace qvb::link {
namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

struct BuildCase {
    uint8_t id;
    const char* data;
    const char* frame;
};

void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << "id" << int(c.id) << "_data_" << c.data;
}

class BuildRequestTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildRequestTest, MatchesTheWireBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(BuildRequest(c.id, Hex(c.data)).toHex(' '), Hex(c.frame).toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Frames, BuildRequestTest,
                         ::testing::Values(BuildCase{0, "90", "020045019003DB0D"},  // ROM version
                                           BuildCase{0, "93", "020045019303DE0D"},  // model name
                                           BuildCase{0, "0A", "020045010A03550D"},  // restart
                                           BuildCase{0, "010000",
                                                     "02004503010000034E0D"},  // set mode 0
                                           BuildCase{0, "0371", "02004502037103C00D"},  // AP info
                                           BuildCase{0, "0B0201", "020045030B0201035B0D"},
                                           BuildCase{0xFF, "00", "02FF450100034A0D"}),
                         qvb::test::PrintedRowName());

TEST(FrameSum, EmptyDataCoversFiveBytesAndWraps) {
    const QByteArray frame = BuildFrame(0xFF, 0xFF, {});
    ASSERT_EQ(frame.size(), 7);
    EXPECT_EQ(static_cast<uint8_t>(frame[5]), static_cast<uint8_t>(0x02 + 0xFF + 0xFF + 0 + 0x03));
}

TEST(FrameAssembler, SkipsBytesBeforeStxAndYieldsAGoodFrame) {
    FrameAssembler a;
    int good = 0;
    for (char c : Hex("410200300190 03C60D")) {
        good += a.Feed(static_cast<uint8_t>(c)) == FrameAssembler::Result::Good;
    }
    EXPECT_EQ(good, 1);
    EXPECT_EQ(a.FrameBytes(), Hex("020030019003C60D"));
}

TEST(FrameAssembler, WrongSumIsBad) {
    FrameAssembler a;
    FrameAssembler::Result last{};
    for (char c : Hex("020030019003C70D")) {
        last = a.Feed(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(last, FrameAssembler::Result::Bad);
}

TEST(FrameAssembler, NoCrAtTheEndDropsTheFrameAndTheNextByte) {
    FrameAssembler a;
    for (char c : Hex("020030019003C6")) {
        a.Feed(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(a.Feed(0x41), FrameAssembler::Result::None);  // stored at the CR position
    EXPECT_TRUE(a.InFrame());
    EXPECT_EQ(a.Feed(0x02), FrameAssembler::Result::None);  // consumed, not a new STX
    EXPECT_FALSE(a.InFrame());
}

}  // namespace
}  // namespace qvb::link
