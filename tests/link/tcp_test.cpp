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

#include "core/log_pane.h"
#include "core/qt_host.h"
#include "link/link_engine.h"
#include "link/tcp_client_transport.h"
#include "link/tcp_server_transport.h"
#include "tests/link/pump_until.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/under_wine.h"

namespace qvb::link::test {
namespace {

const QHostAddress kLoopback = QHostAddress::LocalHost;

// A sink that records what a transport reports, chunk by chunk, and takes
// at most capacity bytes in all, as a receive ring nobody drains would.
class RecordingSink final : public TransportSink {
public:
    bool Enqueue(const uint8_t* data, int n) override {
        if (taken + n > capacity) {
            return false;
        }
        taken += n;
        chunks.emplace_back(reinterpret_cast<const char*>(data), n);
        return true;
    }
    void WriteLog(const QString& text, LogLine line) override {
        log << text;
        if (line == LogLine::Always) {
            shown << text;
        }
    }
    void ReportPortError(const QString& text) override { log << text; }
    void SetLinkState(LinkState state) override { connected = state == LinkState::Up ? 1 : 0; }
    void ResetReceive() override { ++resets; }

    int capacity = 1 << 30;
    int taken = 0;
    std::vector<QByteArray> chunks;
    QStringList log;
    QStringList shown;  // the lines logged whatever the debug switch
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

TEST_F(Tcp, ServerDrainsEverythingWaitingIn256ByteChunks) {
    RecordingSink sink;
    TcpServerTransport server(sink, 0, {"127.0.0.1", ""});
    ASSERT_TRUE(server.Open({}));
    EXPECT_EQ(sink.log, QStringList{"ServerSocket1Listen"});
    QTcpSocket reader;
    reader.connectToHost(kLoopback, server.ListenPort());
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.connected == 1; }));
    WriteAndSettle(reader, QByteArray(600, 'x'));
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.taken == 600; }));
    EXPECT_EQ(Sizes(sink.chunks), (std::vector<int>{256, 256, 88}));
    EXPECT_EQ(sink.log.count("ServerSocket1ClientRead"), 1);
    EXPECT_EQ(sink.resets, 0);  // a server-side connect keeps the receive state
}

// TCPListenAddr: where the listener binds.
struct ListenCase {
    const char* name;
    const char* setting;
    bool listens;
    QHostAddress bound;
};

class TcpListen : public Tcp, public ::testing::WithParamInterface<ListenCase> {};

TEST_P(TcpListen, BindsWhereTheSettingSays) {
    const ListenCase& c = GetParam();
    RecordingSink sink;
    TcpServerTransport server(sink, 0, {c.setting, ""});
    EXPECT_EQ(server.Open({}), c.listens);
    EXPECT_EQ(server.IsOpen(), c.listens);
    if (!c.listens) {
        EXPECT_EQ(
            sink.shown,
            QStringList{QStringLiteral("TCPListenAddrがアドレスではありません: ") + c.setting});
        return;
    }
    EXPECT_TRUE(sink.shown.isEmpty());
    EXPECT_EQ(server.ListenAddress(), c.bound);
}

INSTANTIATE_TEST_SUITE_P(Addresses, TcpListen,
                         ::testing::Values(ListenCase{"EmptyMeansEveryInterface", "", true,
                                                      QHostAddress::Any},
                                           ListenCase{"OneAddress", "127.0.0.1", true, kLoopback},
                                           ListenCase{"NotAnAddress", "reader.local", false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// TCPPeerAddr: which reader may connect. A refused one is closed before a
// byte of it is read, and the refusal is logged once.
struct PeerCase {
    const char* name;
    const char* setting;
    bool accepted;
};

class TcpPeer : public Tcp, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(TcpPeer, OnlyTheAllowedAddressMayConnect) {
    const PeerCase& c = GetParam();
    RecordingSink sink;
    // Every interface, so that an IPv4 reader arrives as a mapped IPv6 address.
    TcpServerTransport server(sink, 0, {"", c.setting});
    ASSERT_TRUE(server.Open({}));
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 2; ++i) {
        readers.push_back(std::make_unique<QTcpSocket>());
        readers.back()->connectToHost(kLoopback, server.ListenPort());
        ASSERT_TRUE(readers.back()->waitForConnected(2000));
        readers.back()->write(BuildFrame(0, kAck, "\x90"));
        readers.back()->flush();
        if (c.accepted) {
            break;
        }
    }
    host.SleepMs(200);
    EXPECT_EQ(sink.connected, c.accepted ? 1 : 0);
    EXPECT_EQ(sink.taken, c.accepted ? BuildFrame(0, kAck, "\x90").size() : 0);
    if (!c.accepted) {
        EXPECT_EQ(
            sink.shown,
            QStringList{QStringLiteral("TCP接続を拒否しました: 127.0.0.1（TCPPeerAddrに設定した") +
                        c.setting + QStringLiteral("以外のアドレスです）")});
        for (const auto& reader : readers) {
            EXPECT_TRUE(PumpUntil(
                host, [&] { return reader->state() == QAbstractSocket::UnconnectedState; }));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, TcpPeer,
                         ::testing::Values(PeerCase{"EmptyLetsAnyoneIn", "", true},
                                           PeerCase{"SameAddress", "127.0.0.1", true},
                                           PeerCase{"AnotherAddress", "127.0.0.2", false},
                                           PeerCase{"NotAnAddress", "reader.local", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class TcpServerEngine : public Tcp {
protected:
    void SetUp() override {
        LinkSeams seams{host, boxes, dir.filePath("qvb.ini"), [this](TransportSink& sink) {
                            auto t = std::make_unique<TcpServerTransport>(
                                sink, 0, TcpServerAddresses{"127.0.0.1", ""});
                            server = t.get();
                            return t;
                        }};
        engine = std::make_unique<LinkEngine>(
            LinkSettings{.type = LinkType::Tcp, .tcpRole = TcpRole::Server}, &logPane, seams);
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

// A second reader while one is connected: closed at once, logged once, and
// the first one keeps the link. The first leaving ends the link.
TEST_F(TcpServerEngine, OneReaderAtATimeAndItsLeavingEndsTheLink) {
    EXPECT_FALSE(engine->IsLinkOpen());
    auto first = Connect();
    std::vector<std::unique_ptr<QTcpSocket>> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(std::make_unique<QTcpSocket>());
        others.back()->connectToHost(kLoopback, server->ListenPort());
        ASSERT_TRUE(PumpUntil(
            host, [&] { return others.back()->state() == QAbstractSocket::UnconnectedState; }));
    }
    EXPECT_TRUE(engine->IsLinkOpen());
    EXPECT_EQ(server->ActiveConnections(), 1);
    EXPECT_EQ(logPane.Lines(),
              (QStringList{"ServerSocket1ClientConnect", "ActiveConnections: 1",
                           "TCP接続を拒否しました: 127.0.0.1（接続中のリーダーがあります）"}));

    const QByteArray frame = BuildRequest(0, QByteArray(1, '\x90'));
    EXPECT_EQ(engine->SendData(frame), frame.size());
    ASSERT_TRUE(PumpUntil(host, [&] { return first->bytesAvailable() == frame.size(); }));
    EXPECT_EQ(first->readAll(), frame);

    first->disconnectFromHost();
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->State() == LinkState::Down; }));
    EXPECT_EQ(logPane.Lines().last(), "ServerSocket1ClientDisconnect");
    EXPECT_FALSE(engine->IsLinkOpen());
    EXPECT_EQ(engine->SendData(frame), 0);

    // The next reader is taken again.
    auto next = Connect();
    EXPECT_TRUE(engine->IsLinkOpen());
}

// A reader that sends more than the receive ring holds before the tick reads
// it is dropped with one line, and the link is down as after a pulled cable.
// The reader's own side of the drop is looked at only off Wine: there a peer
// still writing into a socket aborted with unread data is not told within
// seconds (the engine's side, the line and the link state, holds everywhere).
TEST_F(TcpServerEngine, FloodingReaderIsDroppedWithOneLine) {
    auto reader = Connect();
    reader->write(QByteArray(RxRing::kSize * 3, '\0'));
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->State() == LinkState::Down; }));
    if (!qvb::test::UnderWine()) {
        EXPECT_TRUE(
            PumpUntil(host, [&] { return reader->state() == QAbstractSocket::UnconnectedState; }));
    }
    EXPECT_EQ(logPane.Lines().filter(QStringLiteral("受信バッファを超えた")),
              QStringList{QStringLiteral(
                  "TCP受信データが受信バッファを超えたため接続を切断しました: 127.0.0.1")});
    EXPECT_FALSE(engine->IsLinkOpen());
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
    EXPECT_EQ(engine->State(), LinkState::Up);
    EXPECT_EQ(server->ActiveConnections(), 1);
    EXPECT_TRUE(PumpUntil(host, [&] { return old->state() == QAbstractSocket::UnconnectedState; }));
}

// --- client -----------------------------------------------------------------

TEST_F(Tcp, ClientDrainsEverythingWaitingIn1024ByteChunks) {
    QTcpServer reader;
    ASSERT_TRUE(reader.listen(kLoopback));
    RecordingSink sink;
    TcpClientTransport client(sink, kLoopback.toString(), reader.serverPort());
    client.Open({});
    ASSERT_TRUE(
        PumpUntil(host, [&] { return sink.connected == 1 && reader.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(reader.nextPendingConnection());
    WriteAndSettle(*peer, QByteArray(1300, 'y'));
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.taken == 1300; }));
    EXPECT_EQ(Sizes(sink.chunks), (std::vector<int>{1024, 276}));
}

TEST_F(Tcp, ClientDropsAReaderThatFloodsTheRing) {
    QTcpServer reader;
    ASSERT_TRUE(reader.listen(kLoopback));
    RecordingSink sink;
    sink.capacity = RxRing::kSize - 1;
    TcpClientTransport client(sink, kLoopback.toString(), reader.serverPort());
    client.Open({});
    ASSERT_TRUE(
        PumpUntil(host, [&] { return sink.connected == 1 && reader.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(reader.nextPendingConnection());
    peer->write(QByteArray(RxRing::kSize * 3, 'y'));
    ASSERT_TRUE(PumpUntil(host, [&] { return sink.connected == 0; }));
    EXPECT_EQ(sink.shown,
              QStringList{QStringLiteral(
                  "TCP受信データが受信バッファを超えたため接続を切断しました: 127.0.0.1")});
    EXPECT_LE(sink.taken, RxRing::kSize - 1);
    if (!qvb::test::UnderWine()) {
        EXPECT_TRUE(
            PumpUntil(host, [&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    }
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
    const LinkSettings settings{
        .type = LinkType::Tcp, .readerAddress = "127.0.0.1", .readerPort = reader.serverPort()};
    LinkEngine engine(settings, &logPane, seams);
    engine.fDebugLog = 1;
    ASSERT_TRUE(PumpUntil(host, [&] { return engine.State() == LinkState::Up; }));
    EXPECT_EQ(logPane.Lines(), QStringList{"ClientSocket1Connect00"});
    ASSERT_TRUE(PumpUntil(host, [&] { return reader.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(reader.nextPendingConnection());

    host.StartReceiveTick([&] { engine.ReceiveTick(); });
    const QByteArray ack = BuildFrame(0, kAck, "\x90");
    peer->write(ack.left(4));  // half a frame, then the reader goes away
    host.SleepMs(120);
    peer->disconnectFromHost();
    ASSERT_TRUE(PumpUntil(host, [&] { return engine.State() == LinkState::Down; }));
    EXPECT_EQ(logPane.Lines().last(), "ClientSocket1Disconnect00");
    EXPECT_FALSE(engine.IsLinkOpen());

    // A reconnect: the rest of the old frame must not complete anything.
    engine.OpenLink();
    EXPECT_EQ(engine.State(), LinkState::Up);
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
    const LinkSettings settings{
        .type = LinkType::Tcp, .readerAddress = "127.0.0.1", .readerPort = port};
    LinkEngine engine(settings, &logPane, seams);
    engine.fDebugLog = 1;
    ASSERT_TRUE(PumpUntil(host, [&] { return logPane.Lines().count("ClientSocket1Error") >= 2; }));
    EXPECT_EQ(engine.State(), LinkState::Down);
    EXPECT_TRUE(boxes.shown.empty());

    QTcpServer reader;
    ASSERT_TRUE(reader.listen(kLoopback, port));
    EXPECT_TRUE(PumpUntil(host, [&] { return engine.State() == LinkState::Up; }));
    EXPECT_EQ(logPane.Lines().last(), "ClientSocket1Connect00");
}

}  // namespace
}  // namespace qvb::link::test
