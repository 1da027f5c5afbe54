/*
 * Checks that the receive ring gives bytes back in the order they came, wherever in the buffer
 * they lie, and refuses a chunk whole when it does not fit. The tests first move both positions
 * near the point of interest, then enqueue a chunk and read it back by taking a contiguous piece
 * and skipping it until nothing waits.
 */
#include "link/rx_ring.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace qvb::link {
namespace {

// Values count up from `first` and wrap after 255, so lost or swapped bytes show in a comparison.
std::vector<uint8_t> Bytes(int n, uint8_t first) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), first);
    return v;
}

std::vector<uint8_t> TakeAll(RxRing& ring) {
    std::vector<uint8_t> out;
    while (ring.Waiting() > 0) {
        // A piece stops at the end of the buffer, so wrapped data takes two rounds. It is copied
        // before Skip gives its space back.
        const auto piece = ring.Contiguous();
        out.insert(out.end(), piece.begin(), piece.end());
        ring.Skip(static_cast<int>(piece.size()));
    }
    return out;
}

// Moves both positions to `pos` with nothing waiting.
void MoveTo(RxRing& ring, int pos) {
    // Works from a fresh ring, whose positions are 0; `pos` can be at most kSize - 1, the most one
    // Enqueue accepts.
    const auto filler = Bytes(pos, 0);
    ASSERT_TRUE(ring.Enqueue(filler.data(), pos));
    TakeAll(ring);
}

TEST(RxRing, ChunkCrossingTheEndIsStoredInTwoPiecesAndReadBackInOrder) {
    RxRing ring;
    // Three bytes fit before the end and the other five go to the start, hence write position 5.
    MoveTo(ring, RxRing::kSize - 3);
    const auto chunk = Bytes(8, 0x10);
    ASSERT_TRUE(ring.Enqueue(chunk.data(), 8));
    EXPECT_EQ(ring.WritePos(), 5);
    EXPECT_EQ(ring.Waiting(), 8);
    // In place, the waiting bytes come as two pieces: up to the end, then from 0.
    EXPECT_EQ(ring.Contiguous().size(), 3u);
    EXPECT_EQ(TakeAll(ring), chunk);
    EXPECT_EQ(ring.ReadPos(), 5);
}

TEST(RxRing, ChunkEndingExactlyAtTheEndWrapsTheWritePositionToZero) {
    RxRing ring;
    MoveTo(ring, RxRing::kSize - 4);
    const auto chunk = Bytes(4, 0x20);
    ASSERT_TRUE(ring.Enqueue(chunk.data(), 4));
    EXPECT_EQ(ring.WritePos(), 0);
    EXPECT_EQ(TakeAll(ring), chunk);
}

TEST(RxRing, RefusesAChunkThatWouldOverwriteUnreadBytes) {
    RxRing ring;
    MoveTo(ring, 100);
    // One slot stays unused, since a completely full ring would have equal positions, just like an
    // empty one.
    const auto full = Bytes(RxRing::kSize - 1, 0);
    ASSERT_TRUE(ring.Enqueue(full.data(), RxRing::kSize - 1));
    EXPECT_EQ(ring.Free(), 0);
    const uint8_t more = 0xEE;
    EXPECT_FALSE(ring.Enqueue(&more, 1));
    // What was waiting is intact and in order.
    EXPECT_EQ(TakeAll(ring), full);
}

TEST(RxRing, RefusesAChunkLargerThanTheRingWithoutTouchingIt) {
    RxRing ring;
    const auto waiting = Bytes(10, 1);
    ASSERT_TRUE(ring.Enqueue(waiting.data(), 10));
    // One byte more than even an empty ring can hold.
    const auto huge = Bytes(RxRing::kSize, 0);
    EXPECT_FALSE(ring.Enqueue(huge.data(), RxRing::kSize));
    EXPECT_EQ(TakeAll(ring), waiting);
}

TEST(RxRing, EmptyChunkChangesNothing) {
    RxRing ring;
    EXPECT_TRUE(ring.Enqueue(nullptr, 0));
    EXPECT_EQ(ring.Waiting(), 0);
    EXPECT_EQ(ring.WritePos(), 0);
}

}  // namespace
}  // namespace qvb::link
