#include "link/frame.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <span>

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

// What the receive path sees: every completed frame with its verdict, in order.
QStringList FeedInChunks(const QByteArray& stream, int chunk) {
    FrameAssembler a;
    QStringList seen;
    const auto* data = reinterpret_cast<const uint8_t*>(stream.constData());
    for (qsizetype pos = 0; pos < stream.size(); pos += chunk) {
        std::span<const uint8_t> rest(
            data + pos, static_cast<size_t>(std::min<qsizetype>(chunk, stream.size() - pos)));
        while (!rest.empty()) {
            const FrameAssembler::Step step = a.Feed(rest);
            EXPECT_GT(step.used, 0);
            if (step.result != FrameAssembler::Result::None) {
                seen << QStringLiteral("%1:%2")
                            .arg(step.result == FrameAssembler::Result::Good ? "good" : "bad")
                            .arg(QString::fromLatin1(a.FrameBytes().toHex()));
            }
            rest = rest.subspan(static_cast<size_t>(step.used));
        }
    }
    return seen;
}

// Runs of bytes are taken whole, so the way the link splits a stream must
// not change a single verdict: noise with STX-free runs, a good frame, a frame
// with a wrong sum, one whose CR position holds another byte (it and the STX
// after it are dropped), a frame whose body holds STX and CR bytes, and a
// longest frame.
TEST(FrameAssembler, ChunkingDoesNotChangeWhatIsAssembled) {
    QByteArray stream = Hex("41420D03") + Hex("020030019003C60D") + Hex("020030019003C70D") +
                        Hex("020030019003C641") + Hex("02") + BuildFrame(1, 0x30, Hex("020D0203")) +
                        Hex("77") + BuildFrame(2, 0x31, QByteArray(255, '\x02'));
    const QStringList expected = FeedInChunks(stream, 1);
    ASSERT_EQ(expected.size(), 4);
    EXPECT_TRUE(expected[0].startsWith("good:")) << expected[0].toStdString();
    EXPECT_TRUE(expected[1].startsWith("bad:")) << expected[1].toStdString();
    EXPECT_TRUE(expected[2].startsWith("good:0201300402")) << expected[2].toStdString();
    EXPECT_TRUE(expected[3].startsWith("good:02023")) << expected[3].toStdString();
    for (const int chunk : {2, 3, 7, 8, 64, 4096}) {
        EXPECT_EQ(FeedInChunks(stream, chunk), expected) << "chunk " << chunk;
    }
}

}  // namespace
}  // namespace qvb::link
