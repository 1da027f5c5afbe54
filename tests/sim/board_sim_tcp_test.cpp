#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "link/frame.h"
#include "sim_processes.h"

namespace qvb::sim::testing {
namespace {

QByteArray AskOver(QTcpSocket& socket, const char* data, int expected) {
    socket.write(link::BuildRequest(0, QByteArray::fromHex(data)));
    QByteArray got;
    while (got.size() < expected && socket.waitForReadyRead(2000)) {
        got += socket.readAll();
    }
    return got;
}

// The link served as a TCP server on loopback (the reader's TCP mode), on a
// port of the system's choice that the first line names once it listens.
TEST(BoardSimTcp, ServerLink) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({}));
    static const QRegularExpression address(QStringLiteral("^127\\.0\\.0\\.1:([0-9]+)$"));
    const QRegularExpressionMatch m = address.match(sim.Device());
    ASSERT_TRUE(m.hasMatch()) << sim.Device().toStdString();
    QTcpSocket pc;
    pc.connectToHost(QHostAddress(QHostAddress::LocalHost), m.captured(1).toUShort());
    ASSERT_TRUE(pc.waitForConnected(5000));
    EXPECT_EQ(AskOver(pc, "0A", 8), QByteArray::fromHex("020030010A03400D"));
    EXPECT_EQ(sim.Stop(), 0);
}

// The link as a TCP client of the PC (the PC listens).
TEST(BoardSimTcp, ClientLink) {
    QTcpServer pcServer;
    ASSERT_TRUE(pcServer.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QProcess sim;
    sim.start(
        QStringLiteral(QVB_BOARD_SIM),
        {QStringLiteral("--tcp-client"), QStringLiteral("127.0.0.1:%1").arg(pcServer.serverPort()),
         QStringLiteral("--ota-port"), QString::number(FreeUdpPort())});
    ASSERT_TRUE(pcServer.waitForNewConnection(5000));
    QTcpSocket* board = pcServer.nextPendingConnection();
    EXPECT_EQ(AskOver(*board, "93", 19).mid(5, 11), "PL7-MX-RT01");
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
}

}  // namespace
}  // namespace qvb::sim::testing
