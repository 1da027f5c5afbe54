#include "sim/link_model.h"

#include "sim/ideal_uploads.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvb::sim {
namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kFast = 1'000'000'000;  // kbit/s: a link or flash that costs no time
constexpr int64_t kChunk = 1024;          // what a lock-step uploader sends before it waits

// Time the flash takes for one sector at the default knobs (4096 bytes at 2000 kbit/s).
constexpr int64_t kSectorFlashUs = 16'384;

LinkKnobs Knobs(int64_t rttUs, int64_t linkKbps = kFast, int64_t flashKbps = kFast,
                int64_t window = LinkKnobs{}.windowBytes) {
    LinkKnobs k;
    k.rttUs = rttUs;
    k.linkRateKbps = linkKbps;
    k.flashRateKbps = flashKbps;
    k.windowBytes = window;
    return k;
}

// The board's reads of everything sent so far.
std::vector<BoardRead> ReadAll(LinkModel& model) {
    return model.Advance(INT64_MAX / 2);
}

// One chunk on a quiet link: read once, half a round trip and its time on
// the link after it left; the answer needs the other half to come back.
TEST(LinkModel, ChunkIsReadAndAnsweredOneRoundTripLater) {
    struct Case {
        int64_t rttUs;
        int64_t linkKbps;
        int64_t readAtUs;
    };
    const Case cases[] = {
        {0, kFast, 1},               // no delay at all: only the rounding up
        {2 * kMs, kFast, 1'001},     // half of 2 ms
        {30 * kMs, 10'000, 15'820},  // 1024 bytes at 10 Mbit/s: 819.2 us, rounded up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rttUs);
        LinkModel model(Knobs(c.rttUs, c.linkKbps), 1'000'000);
        model.Send(kChunk, 0);
        const std::vector<BoardRead> reads = ReadAll(model);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].bytes, kChunk);
        EXPECT_EQ(reads[0].atUs, c.readAtUs);
        EXPECT_EQ(reads[0].answerAtPcUs, c.readAtUs + c.rttUs / 2);
    }
}

// Nothing is read before it has arrived, and nothing at all before anything was sent.
TEST(LinkModel, NothingIsReadBeforeItArrives) {
    LinkModel model(Knobs(20 * kMs), 1'000'000);
    EXPECT_TRUE(model.Advance(INT64_MAX / 2).empty());
    EXPECT_FALSE(model.NextChangeUs(0).has_value());
    model.Send(100, 0);
    EXPECT_TRUE(model.Advance(10 * kMs - 1).empty());
    EXPECT_EQ(model.NextChangeUs(0), 10 * kMs + 1);
    EXPECT_EQ(model.Advance(10 * kMs + 1).size(), 1u);
}

// A burst larger than the board's buffer is read in pieces of at most
// kBoardReadBytes, and the read that fills a sector answers only after the
// sector's flash write: the answers come no faster than the flash rate.
TEST(LinkModel, BurstIsAnsweredAtTheFlashRate) {
    LinkKnobs knobs = Knobs(0, kFast, LinkKnobs{}.flashRateKbps, 1 << 20);
    const int64_t sectors = 16;
    const int64_t size = sectors * knobs.sectorBytes;
    LinkModel model(knobs, size);
    model.Send(size, 0);
    int64_t read = 0;
    for (const BoardRead& r : ReadAll(model)) {
        EXPECT_LE(r.bytes, kBoardReadBytes);
        EXPECT_GT(r.bytes, 0);
        read += r.bytes;
        const int64_t flashedSectors = read / knobs.sectorBytes;
        EXPECT_GE(r.answerAtPcUs, flashedSectors * kSectorFlashUs) << "after " << read << " bytes";
    }
    EXPECT_EQ(read, size);
    EXPECT_NEAR(model.BoardFreeUs(), sectors * kSectorFlashUs, 100);
}

// The last, partial sector is written when the image is complete.
TEST(LinkModel, LastPartialSectorIsWrittenAtTheEnd) {
    LinkModel model(Knobs(0, kFast, LinkKnobs{}.flashRateKbps), 1024);
    model.Send(1024, 0);
    const std::vector<BoardRead> reads = ReadAll(model);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].answerAtPcUs - reads[0].atUs, kSectorFlashUs / 4);
}

// The PC may not have more than a window of unread bytes, and learns of the
// room a read made only half a round trip after the read.
TEST(LinkModel, WindowOpensHalfARoundTripAfterTheRead) {
    const LinkKnobs knobs = Knobs(20 * kMs);
    LinkModel model(knobs, 1'000'000);
    EXPECT_EQ(model.SendRoom(0), knobs.windowBytes);
    model.Send(knobs.windowBytes, 0);
    EXPECT_EQ(model.SendRoom(0), 0);
    const std::vector<BoardRead> reads = ReadAll(model);
    ASSERT_FALSE(reads.empty());
    const int64_t heardUs = reads[0].atUs + 10 * kMs;
    EXPECT_EQ(model.SendRoom(heardUs - 1), 0);
    EXPECT_EQ(model.NextChangeUs(heardUs - 1), heardUs);
    EXPECT_EQ(model.SendRoom(heardUs), reads[0].bytes);
}

// The streaming yardstick never has more than a window of unread bytes on the way.
TEST(LinkModel, StreamingKeepsWithinTheWindow) {
    const LinkKnobs knobs = Knobs(10 * kMs);
    LinkModel model(knobs, 1'000'000);
    for (int64_t now = 0; now < 100 * kMs; now += 250) {
        model.Advance(now);
        model.Send(model.SendRoom(now), now);
        ASSERT_LE(model.SentBytes() - model.ReadBytes(), knobs.windowBytes) << now;
    }
    EXPECT_GT(model.ReadBytes(), 0);
}

// Whole uploads: a lock-step uploader pays the round trip (and its chunk's
// time on the link and in flash) for every chunk; a streaming one is held
// only by the slowest of the link rate, the flash rate and window / RTT.
TEST(LinkModel, UploadTimeFollowsTheBindingLimit) {
    const LinkKnobs defaults;
    const int64_t size = 64 * 4096;
    const int64_t chunks = size / kChunk;
    struct Case {
        const char* what;
        LinkKnobs knobs;
        bool lockStep;
        double expectedUs;
    };
    const Case cases[] = {
        {"lock-step pays the round trip per chunk", Knobs(10 * kMs), true,
         static_cast<double>(chunks * 10 * kMs)},
        {"lock-step pays link, round trip and flash", Knobs(2 * kMs, 10'000, 2'000), true,
         chunks * (2 * kMs + 819.2) + size * 4.0},
        {"streaming at the link rate", Knobs(0, 8'000, kFast, 1 << 20), false, size * 1.0},
        {"streaming at the flash rate", Knobs(0, kFast, 2'000, 1 << 20), false, size * 4.0},
        {"streaming at window / RTT", Knobs(30 * kMs), false,
         static_cast<double>(size) / defaults.windowBytes * 30 * kMs},
        {"streaming under the defaults at 10 ms: the flash binds", Knobs(10 * kMs, 10'000, 2'000),
         false, size * 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t us =
            c.lockStep ? LockStepUploadUs(c.knobs, size, kChunk) : StreamingUploadUs(c.knobs, size);
        EXPECT_GE(us, c.expectedUs * 0.97);
        EXPECT_LE(us, c.expectedUs * 1.03 + c.knobs.rttUs);
    }
}

}  // namespace
}  // namespace qvb::sim
