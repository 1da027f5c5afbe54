#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include "espota/ota_protocol.h"
#include "sim_processes.h"

namespace qvb::sim::testing {
namespace {

// The PC's side of the exchange written out by hand, to reach the board's
// behaviour the uploader never shows.
class RawUploader {
public:
    bool Invite(uint16_t boardPort, int64_t size, QByteArray* answer) {
        server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
        udp_.bind(QHostAddress(QHostAddress::LocalHost), 0);
        const ota::Invitation inv{ota::kCommandFlash, server_.serverPort(), size,
                                  QByteArray(32, 'a')};
        udp_.writeDatagram(ota::FormatInvitation(inv), QHostAddress(QHostAddress::LocalHost),
                           boardPort);
        if (!udp_.waitForReadyRead(2000)) {
            return false;
        }
        answer->resize(static_cast<int>(udp_.pendingDatagramSize()));
        udp_.readDatagram(answer->data(), answer->size());
        return true;
    }
    QTcpServer& Server() { return server_; }

private:
    QTcpServer server_;
    QUdpSocket udp_;
};

TEST(OtaReceiver, ImageTooBigForThePartitionNeverConnects) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password=")}));
    RawUploader pc;
    QByteArray answer;
    ASSERT_TRUE(pc.Invite(sim.OtaPort(), 0x1E0000 + 16, &answer));
    EXPECT_EQ(answer, "OK");
    EXPECT_FALSE(pc.Server().waitForNewConnection(1000));
    EXPECT_TRUE(sim.WaitForTrace(QStringLiteral("does not fit")));
}

// A burst is read at most 1460 bytes at a time, each read answered with its
// count, the counts running together with no separator.
TEST(OtaReceiver, BurstIsReadAndAnsweredInBoardSizedPieces) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password=")}));
    RawUploader pc;
    QByteArray answer;
    ASSERT_TRUE(pc.Invite(sim.OtaPort(), 8192, &answer));
    ASSERT_TRUE(pc.Server().waitForNewConnection(2000));
    QTcpSocket* board = pc.Server().nextPendingConnection();
    board->write(QByteArray(2 * 1460 + 100, '\xE9'));
    QByteArray counts;
    while (counts.size() < 11 && board->waitForReadyRead(2000)) {
        counts += board->readAll();
    }
    EXPECT_EQ(counts, "14601460100");
}

// Under the link model the board's answer to the invitation pays the round trip.
TEST(OtaReceiver, LinkModelDelaysTheInvitationAnswerByTheRoundTrip) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password="),
                           QStringLiteral("--link-rtt-ms"), QStringLiteral("300")}));
    RawUploader pc;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(pc.Invite(sim.OtaPort(), 8192, &answer));
    EXPECT_EQ(answer, "OK");
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 1500);
}

// A PC that stops sending: the board waits about three seconds, then closes
// without a word and reports a failed update on the link.
TEST(OtaReceiver, SilentUploaderIsDroppedAfterThreeSeconds) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password=")}));
    RawUploader pc;
    QByteArray answer;
    ASSERT_TRUE(pc.Invite(sim.OtaPort(), 4096, &answer));
    ASSERT_TRUE(pc.Server().waitForNewConnection(2000));
    QTcpSocket* board = pc.Server().nextPendingConnection();
    board->write(QByteArray(1024, '\xE9'));
    ASSERT_TRUE(board->waitForReadyRead(2000));
    EXPECT_EQ(board->readAll(), "1024");
    QElapsedTimer silent;
    silent.start();
    while (board->state() == QAbstractSocket::ConnectedState && silent.elapsed() < 6000) {
        board->waitForReadyRead(100);
    }
    EXPECT_EQ(board->readAll(), "");
    EXPECT_GE(silent.elapsed(), 2500);
    EXPECT_LT(silent.elapsed(), 4500);
    EXPECT_TRUE(sim.WaitForTrace(QStringLiteral("TX 44 result \"BR\"")));
}

}  // namespace
}  // namespace qvb::sim::testing
