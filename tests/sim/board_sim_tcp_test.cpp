#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include "link/frame.h"
#include "sim_processes.h"

namespace qvb::sim::testing {
namespace {

uint16_t FreeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

QByteArray AskOver(QTcpSocket& socket, const char* data, int expected) {
    socket.write(link::BuildRequest(0, QByteArray::fromHex(data)));
    QByteArray got;
    while (got.size() < expected && socket.waitForReadyRead(2000)) {
        got += socket.readAll();
    }
    return got;
}

// The link served as a TCP server on loopback (the reader's TCP mode).
TEST(BoardSimTcp, ServerLink) {
    const uint16_t port = FreeTcpPort();
    QProcess sim;
    sim.start(QStringLiteral(QVB_BOARD_SIM),
              {QStringLiteral("--tcp-server"), QString::number(port), QStringLiteral("--ota-port"),
               QString::number(FreeUdpPort())});
    // No ready line in TCP mode: try until the simulator listens.
    QTcpSocket pc;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pc.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        if (pc.waitForConnected(200) || clock.elapsed() > 5000) {
            break;
        }
        pc.abort();
        QThread::msleep(20);
    }
    ASSERT_EQ(pc.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(AskOver(pc, "0A", 8), QByteArray::fromHex("020030010A03400D"));
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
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
