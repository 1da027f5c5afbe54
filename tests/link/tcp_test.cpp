// The TCP links on 127.0.0.1: our server with reader clients, our client with
// a reader server.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/log/log_pane.h"
#include "app/log/qt_host.h"
#include "link/link_engine.h"
#include "link/tcp_client_transport.h"
#include "link/tcp_server_transport.h"
#include "tests/link/pump_until.h"
#include "tests/support/fake_message_boxes.h"

namespace qvb::link::test {
namespace {

const QHostAddress kLoopback = QHostAddress::LocalHost;

// A sink that records what a transport reports, chunk by chunk.
class RecordingSink final : public TransportSink {
public:
    void Enqueue(const uint8_t* data, int n) override {
        chunks.emplace_back(reinterpret_cast<const char*>(data), n);
    }
    void AddLog(const QString& text, int) override { log << text; }
    void ReportPortError(const QString& text) override { log << text; }
    void SetConnected(int c) override { connected = c; }
    void ResetReceive() override { ++resets; }

    std::vector<QByteArray> chunks;
    QStringList log;
    int connected = 0;
    int resets = 0;
};

std::vector<int> Sizes(const std::vector<QByteArray>& chunks) {
    std::vector<int> sizes;
    for (const auto& c : chunks) {
        sizes.push_back(static_cast<int>(c.size()));
    }
    return sizes;
}

// Writes all bytes and waits until the kernel holds them at the peer, without
// letting our own event loop see them yet.
void WriteAndSettle(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    ASSERT_TRUE(socket.waitForBytesWritten(2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

class Tcp : public ::testing::Test {
protected:
    QtHost host;
    QTemporaryDir dir;
    MemoryLogPane logPane;
    qvb::test::FakeMessageBoxes boxes;
};

// --- server -----------------------------------------------------------------

TEST_F(Tcp, ServerReadsAtMost256BytesPerEventAndComesBackForTheRest) {
    RecordingSink sink;
    TcpServerTransport server(sink, 0, kLoopback);
    ASSERT_TRUE(server.Open({}));
    EXPECT_EQ(sink.log, QStringList{"ServerSocket1Listen"});
    QTcpSocket reader;
    reader.connectToHost(kLoopback, server.ListenPort());
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.connected == 1; }));
    WriteAndSettle(reader, QByteArray(300, 'x'));
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.chunks.size() == 2; }));
    EXPECT_EQ(Sizes(sink.chunks), (std::vector<int>{256, 44}));
    EXPECT_EQ(sink.log.count("ServerSocket1ClientRead"), 2);
    EXPECT_EQ(sink.resets, 0);  // a server-side connect keeps the receive state
}

class TcpServerEngine : public Tcp {
protected:
    void SetUp() override {
        LinkSeams seams{host, boxes, dir.filePath("qvb.ini"), [this](TransportSink& sink) {
                            auto t = std::make_unique<TcpServerTransport>(sink, 0, kLoopback);
                            server = t.get();
                            return t;
                        }};
        engine = std::make_unique<LinkEngine>(nullptr, 0, 1, 0, QString(), kLinkTcp, 1, 0, 0,
                                              &logPane, seams);
        engine->fDebugLog = 1;
        ASSERT_TRUE(server->IsOpen());
    }
    std::unique_ptr<QTcpSocket> Connect() {
        auto s = std::make_unique<QTcpSocket>();
        const int before = server->ActiveConnections();
        s->connectToHost(kLoopback, server->ListenPort());
        EXPECT_TRUE(PumpUntil(host, [&] { return server->ActiveConnections() == before + 1; }));
        return s;
    }

    TcpServerTransport* server = nullptr;
    std::unique_ptr<LinkEngine> engine;
};

TEST_F(TcpServerEngine, FramesGoToTheLastClientAndTheFirstLeavingStopsSending) {
    EXPECT_FALSE(engine->IsLinkOpen());
    auto first = Connect();
    auto second = Connect();
    EXPECT_TRUE(engine->IsLinkOpen());
    EXPECT_EQ(logPane.Lines(), (QStringList{"ServerSocket1ClientConnect", "ActiveConnections: 1",
                                            "ServerSocket1ClientConnect", "ActiveConnections: 2"}));

    const QByteArray frame = BuildRequest(0, QByteArray(1, '\x90'));
    EXPECT_EQ(engine->SendData(frame), frame.size());
    ASSERT_TRUE(PumpUntil(host, [&] { return second->bytesAvailable() == frame.size(); }));
    EXPECT_EQ(second->readAll(), frame);
    EXPECT_EQ(first->bytesAvailable(), 0);

    first->disconnectFromHost();
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->fConnected == 0; }));
    EXPECT_EQ(logPane.Lines().last(), "ServerSocket1ClientDisconnect");
    EXPECT_FALSE(engine->IsLinkOpen());
    EXPECT_EQ(engine->SendData(frame), 0);
    host.SleepMs(50);
    EXPECT_EQ(second->bytesAvailable(), 0);
}

TEST_F(TcpServerEngine, ReceivedFramesReachTheWait) {
    auto reader = Connect();
    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    reader->write(BuildFrame(0, kAck, QByteArray("\x90") + "1050QVB01"));
    EXPECT_TRUE(engine->WaitResponse());
    host.StopReceiveTick();
    EXPECT_EQ(engine->RecvBuf[5], '1');
}

TEST_F(TcpServerEngine, OpenLinkDropsTheClientsAndWaitsForTheNextOne) {
    auto old = Connect();
    std::unique_ptr<QTcpSocket> next;
    QTimer::singleShot(100, [&] {
        next = std::make_unique<QTcpSocket>();
        next->connectToHost(kLoopback, server->ListenPort());
    });
    engine->OpenLink();
    EXPECT_EQ(engine->fConnected, 1);
    EXPECT_EQ(server->ActiveConnections(), 1);
    EXPECT_TRUE(PumpUntil(host, [&] { return old->state() == QAbstractSocket::UnconnectedState; }));
}

// --- client -----------------------------------------------------------------

TEST_F(Tcp, ClientReadsAtMost1024BytesPerEvent) {
    QTcpServer reader;
    ASSERT_TRUE(reader.listen(kLoopback));
    RecordingSink sink;
    TcpClientTransport client(sink, kLoopback.toString(), reader.serverPort());
    client.Open({});
    ASSERT_TRUE(
        PumpUntil(host, [&] { return sink.connected == 1 && reader.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(reader.nextPendingConnection());
    WriteAndSettle(*peer, QByteArray(1300, 'y'));
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.chunks.size() == 2; }));
    EXPECT_EQ(Sizes(sink.chunks), (std::vector<int>{1024, 276}));
}

TEST_F(Tcp, ClientConnectAndDisconnectEachResetTheReceiveState) {
    QTcpServer reader;
    ASSERT_TRUE(reader.listen(kLoopback));
    RecordingSink sink;
    TcpClientTransport client(sink, kLoopback.toString(), reader.serverPort());
    client.Open({});
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.connected == 1; }));
    EXPECT_EQ(sink.resets, 1);
    ASSERT_TRUE(PumpUntil(host, [&] { return reader.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(reader.nextPendingConnection());
    peer->disconnectFromHost();
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.connected == 0; }));
    EXPECT_EQ(sink.resets, 2);
    EXPECT_EQ(sink.log, (QStringList{"ClientSocket1Connect00", "ClientSocket1Disconnect00"}));
}

TEST_F(Tcp, ClientReconnectsThroughOpenLinkAndOldBytesCompleteNothing) {
    QTcpServer reader;
    ASSERT_TRUE(reader.listen(kLoopback));
    LinkSeams seams{host, boxes, dir.filePath("qvb.ini")};
    LinkEngine engine(nullptr, 0, 0, reader.serverPort(), "127.0.0.1", kLinkTcp, 1, 0, 0, &logPane,
                      seams);
    engine.fDebugLog = 1;
    ASSERT_TRUE(PumpUntil(host, [&] { return engine.fConnected == 1; }));
    EXPECT_EQ(logPane.Lines(), QStringList{"ClientSocket1Connect00"});
    ASSERT_TRUE(PumpUntil(host, [&] { return reader.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(reader.nextPendingConnection());

    host.StartReceiveTick([&] { engine.ReceiveTick(); });
    const QByteArray ack = BuildFrame(0, kAck, "\x90");
    peer->write(ack.left(4));  // half a frame, then the reader goes away
    host.SleepMs(120);
    peer->disconnectFromHost();
    ASSERT_TRUE(PumpUntil(host, [&] { return engine.fConnected == 0; }));
    EXPECT_EQ(logPane.Lines().last(), "ClientSocket1Disconnect00");
    EXPECT_FALSE(engine.IsLinkOpen());

    // A reconnect: the rest of the old frame must not complete anything.
    engine.OpenLink();
    EXPECT_EQ(engine.fConnected, 1);
    ASSERT_TRUE(PumpUntil(host, [&] { return reader.hasPendingConnections(); }));
    peer.reset(reader.nextPendingConnection());
    peer->write(ack.mid(4));
    host.SleepMs(120);
    EXPECT_EQ(engine.RespKind, kKindNone);
    peer->write(ack);
    EXPECT_TRUE(PumpUntil(host, [&] { return engine.RespKind == kKindAck; }));
    host.StopReceiveTick();
}

TEST_F(Tcp, ClientRetriesAfterErrorsUntilTheReaderListens) {
    quint16 port = 0;
    {
        QTcpServer probe;  // a port that is free right now
        ASSERT_TRUE(probe.listen(kLoopback));
        port = probe.serverPort();
    }
    LinkSeams seams{host, boxes, dir.filePath("qvb.ini"), [&](TransportSink& sink) {
                        return std::make_unique<TcpClientTransport>(sink, "127.0.0.1", port, 50);
                    }};
    LinkEngine engine(nullptr, 0, 0, port, "127.0.0.1", kLinkTcp, 1, 0, 0, &logPane, seams);
    engine.fDebugLog = 1;
    ASSERT_TRUE(PumpUntil(host, [&] { return logPane.Lines().count("ClientSocket1Error") >= 2; }));
    EXPECT_EQ(engine.fConnected, 0);
    EXPECT_TRUE(boxes.shown.empty());

    QTcpServer reader;
    ASSERT_TRUE(reader.listen(kLoopback, port));
    EXPECT_TRUE(PumpUntil(host, [&] { return engine.fConnected == 1; }));
    EXPECT_EQ(logPane.Lines().last(), "ClientSocket1Connect00");
}

}  // namespace
}  // namespace qvb::link::test
