/*
 * Drives a VirtualBoard directly, without processes or sockets. Requests go in through FromPc,
 * answers come back through toPc, and SleepMs moves the virtual clock, so delays can be checked to
 * the millisecond.
 */
#include "sim/virtual_board.h"

#include <gtest/gtest.h>

#include "link/frame.h"

namespace qvb::sim {
namespace {

// The 20 s late set-mode answer arrives at its exact virtual millisecond,
// while the host's clock runs across the 32-bit wrap.
TEST(VirtualBoard, AnswersAtTheirExactVirtualTime) {
    // 0x1000 ms before the wrap, so the clock passes zero 4096 ms into the 20000 ms wait.
    VirtualHost host(0xFFFFF000u);
    Scenario s;
    s.setModeAckDelayMs = 20000;
    VirtualBoard board(host, s);
    std::vector<std::pair<uint64_t, QByteArray>> received;
    board.toPc = [&](const QByteArray& bytes) { received.emplace_back(host.ElapsedMs(), bytes); };

    board.FromPc(link::BuildRequest(0, QByteArray::fromHex("010000")));
    board.FromPc(link::BuildRequest(0, QByteArray::fromHex("90")));
    host.SleepMs(19999);
    ASSERT_EQ(received.size(), 1u);
    // The second request is answered first: the delayed answer must not hold up the ones behind
    // it.
    EXPECT_EQ(received[0].first, s.answerDelayMs);
    host.SleepMs(1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].first, 20000u);
    EXPECT_EQ(received[1].second, QByteArray::fromHex("0200300101 03370D"));
}

TEST(VirtualBoard, ResultTextAfterAnUpload) {
    VirtualHost host;
    VirtualBoard board(host);
    QByteArray received;
    board.toPc = [&](const QByteArray& bytes) { received += bytes; };
    board.FinishUpload({true, QByteArray("1050QVB00")});
    host.SleepMs(1000);
    // The payload 4F 4B is ASCII "OK".
    EXPECT_EQ(received, QByteArray::fromHex("020044024F4B03E50D"));
}

}  // namespace
}  // namespace qvb::sim
