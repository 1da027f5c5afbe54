// The TCP links on 127.0.0.1: our server with reader clients, our client with
// a reader server.
#include <QDir>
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

// A second loopback address: a client from it is another host to the server.
const QHostAddress kOtherLoopback(QStringLiteral("127.0.0.2"));

// A client socket connecting to 127.0.0.1:port from source; null when the
// system cannot bind that source address.
std::unique_ptr<QTcpSocket> ConnectFrom(const QHostAddress& source, quint16 port) {
    auto s = std::make_unique<QTcpSocket>();
    if (!s->bind(source)) {
        return nullptr;
    }
    s->connectToHost(kLoopback, port);
    return s;
}

const QString kSettingsFile = QStringLiteral("/qvb/QVBVerUPTool/qvb.ini");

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
    QHostAddress bound;
};

class TcpListen : public Tcp, public ::testing::WithParamInterface<ListenCase> {};

TEST_P(TcpListen, BindsWhereTheSettingSays) {
    const ListenCase& c = GetParam();
    RecordingSink sink;
    TcpServerTransport server(sink, 0, {c.setting, ""});
    EXPECT_TRUE(server.Open({}));
    EXPECT_TRUE(sink.shown.isEmpty());
    EXPECT_EQ(server.ListenAddress(), c.bound);
}

INSTANTIATE_TEST_SUITE_P(Addresses, TcpListen,
                         ::testing::Values(ListenCase{"EmptyMeansEveryInterface", "",
                                                      QHostAddress::Any},
                                           ListenCase{"OneAddress", "127.0.0.1", kLoopback}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host name in TCPListenAddr or TCPPeerAddr is never looked up: the server
// does not listen, and one line names the key, says what it takes and where
// the file is.
struct NotAnAddressCase {
    const char* name;
    const char* listen;
    const char* peer;
    const char* line;
};

class TcpNotAnAddress : public Tcp, public ::testing::WithParamInterface<NotAnAddressCase> {};

TEST_P(TcpNotAnAddress, ServerDoesNotListen) {
    const NotAnAddressCase& c = GetParam();
    RecordingSink sink;
    TcpServerTransport server(sink, 0, {c.listen, c.peer, kSettingsFile});
    EXPECT_FALSE(server.Open({}));
    EXPECT_FALSE(server.IsOpen());
    EXPECT_EQ(sink.shown,
              QStringList{QString::fromUtf8(c.line) +
                          QStringLiteral("（IPv4またはIPv6のアドレスの"
                                         "み指定できます）。TCP接続を待"
                                         "ち受けません（設定ファイル: ") +
                          QDir::toNativeSeparators(kSettingsFile) + QStringLiteral("）。")});
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TcpNotAnAddress,
    ::testing::Values(
        NotAnAddressCase{"ListenHostName", "reader.local", "",
                         "設定値がアドレスではありません: TCPListenAddr=reader.local"},
        NotAnAddressCase{"PeerLocalhost", "127.0.0.1", "localhost",
                         "設定値がアドレスではありません: TCPPeerAddr=localhost"},
        NotAnAddressCase{"PeerHostName", "", "reader.local",
                         "設定値がアドレスではありません: TCPPeerAddr=reader.local"}),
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
                                           PeerCase{"AnotherIpv6Address", "::2", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class TcpServerEngine : public Tcp {
protected:
    void SetUp() override {
        LinkSeams seams{host, boxes, dir.filePath("qvb.ini"), [this](TransportSink& sink) {
                            auto t = std::make_unique<TcpServerTransport>(
                                sink, 0, TcpServerAddresses{"127.0.0.1", ""}, firstFrameLimitMs);
                            server = t.get();
                            return t;
                        }};
        engine = std::make_unique<LinkEngine>(
            LinkSettings{.type = LinkType::Tcp, .tcpRole = TcpRole::Server}, &logPane, seams);
        engine->fDebugLog = 1;
        ASSERT_TRUE(server->IsOpen());
    }
    void TearDown() override { host.StopReceiveTick(); }
    std::unique_ptr<QTcpSocket> Connect(const QHostAddress& source = kLoopback) {
        auto s = ConnectFrom(source, server->ListenPort());
        if (s == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(PumpUntil(host, [&] { return server->ActiveConnections() == 1; }));
        return s;
    }
    // Lines about clients that were dropped.
    QStringList DropLines() const {
        return logPane.Lines().filter(QStringLiteral("TCP接続を切断しました"));
    }

    int firstFrameLimitMs = TcpServerTransport::kDefaultFirstFrameLimitMs;
    TcpServerTransport* server = nullptr;
    std::unique_ptr<LinkEngine> engine;
};

// A second client from another address while a reader is connected: closed
// at once, logged once, and the reader keeps the link. The reader leaving
// ends the link.
TEST_F(TcpServerEngine, OneReaderAtATimeAndItsLeavingEndsTheLink) {
    EXPECT_FALSE(engine->IsLinkOpen());
    auto first = Connect();
    std::vector<std::unique_ptr<QTcpSocket>> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(ConnectFrom(kOtherLoopback, server->ListenPort()));
        if (others.back() == nullptr) {
            GTEST_SKIP() << "127.0.0.2 cannot be bound here";
        }
        ASSERT_TRUE(PumpUntil(
            host, [&] { return others.back()->state() == QAbstractSocket::UnconnectedState; }));
    }
    EXPECT_TRUE(engine->IsLinkOpen());
    EXPECT_EQ(server->ActiveConnections(), 1);
    EXPECT_EQ(logPane.Lines(),
              (QStringList{"ServerSocket1ClientConnect", "ActiveConnections: 1",
                           "TCP接続を拒否しました: 127.0.0.2（接続中のリーダーがあります）"}));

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

// The reproduced lock-out: a client that says nothing holds the link, the
// reader (another address) is refused. After the first-frame limit the
// silent one is dropped and the reader's next attempt gets in; a reader that
// has sent a good frame keeps the link past the limit.
class TcpServerFirstFrame : public TcpServerEngine {
protected:
    TcpServerFirstFrame() { firstFrameLimitMs = 300; }
};

TEST_F(TcpServerFirstFrame, SilentPeerIsDroppedAndTheReaderGetsIn) {
    auto silent = Connect(kOtherLoopback);
    if (silent == nullptr) {
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    }
    const uint32_t connectedAt = host.TickMs();
    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    auto refused = ConnectFrom(kLoopback, server->ListenPort());
    ASSERT_TRUE(
        PumpUntil(host, [&] { return refused->state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(
        PumpUntil(host, [&] { return silent->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_GE(host.TickMs() - connectedAt, 250u);  // not before the limit
    EXPECT_EQ(DropLines(), QStringList{"TCP接続を切断しました: 127.0.0.2（0.3秒以内に有効なフレー"
                                       "ムを受信しませんでした）"});
    EXPECT_EQ(engine->State(), LinkState::Down);

    auto reader = Connect();
    reader->write(BuildFrame(0, kAck, "\x90"));
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->RespKind == kKindAck; }));
    host.SleepMs(600);
    EXPECT_EQ(engine->State(), LinkState::Up);
    EXPECT_EQ(reader->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(DropLines().size(), 1);
}

// The reader back in the middle of an upload has nothing to send until the
// board's verdict: its address has sent a good frame, so its new connection
// is not held to the limit.
TEST_F(TcpServerFirstFrame, ReaderBackFromItsAddressIsNotHeldToTheLimit) {
    auto old = Connect();
    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    old->write(BuildFrame(0, kAck, "\x90"));
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->RespKind == kKindAck; }));

    auto again = ConnectFrom(kLoopback, server->ListenPort());
    ASSERT_TRUE(PumpUntil(host, [&] { return old->state() == QAbstractSocket::UnconnectedState; }));
    host.SleepMs(600);
    EXPECT_EQ(again->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(engine->State(), LinkState::Up);
    EXPECT_EQ(
        DropLines(),
        QStringList{"TCP接続を切断しました: 127.0.0.1（同じアドレスから新しい接続がありました）"});
}

// Bytes are not enough: a frame the assembler refuses proves nothing.
TEST_F(TcpServerFirstFrame, PeerSendingOnlyBadFramesIsDropped) {
    auto peer = Connect();
    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    QByteArray bad = BuildFrame(0, kAck, "\x90");
    bad[bad.size() - 2] = static_cast<char>(bad[bad.size() - 2] ^ 0xFF);  // the SUM
    peer->write(bad);
    ASSERT_TRUE(
        PumpUntil(host, [&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(DropLines().size(), 1);
    EXPECT_EQ(engine->State(), LinkState::Down);
}

// A reader back after a Wi-Fi drop connects again while its old socket is
// still open: the new connection takes the link, the old one is closed.
TEST_F(TcpServerEngine, NewConnectionFromThePeersAddressReplacesIt) {
    auto old = Connect();
    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    old->write(BuildFrame(0, kAck, "\x90"));
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->RespKind == kKindAck; }));

    auto again = ConnectFrom(kLoopback, server->ListenPort());
    ASSERT_TRUE(PumpUntil(host, [&] { return old->state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->State() == LinkState::Up; }));
    EXPECT_EQ(server->ActiveConnections(), 1);
    EXPECT_EQ(
        DropLines(),
        QStringList{"TCP接続を切断しました: 127.0.0.1（同じアドレスから新しい接続がありました）"});

    const QByteArray frame = BuildRequest(0, QByteArray(1, '\x90'));
    EXPECT_EQ(engine->SendData(frame), frame.size());
    ASSERT_TRUE(PumpUntil(host, [&] { return again->bytesAvailable() == frame.size(); }));
}

// A proven reader is not replaced by another address.
TEST_F(TcpServerEngine, ConnectionFromAnotherAddressLeavesAGoodPeerAlone) {
    auto reader = Connect();
    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    reader->write(BuildFrame(0, kAck, "\x90"));
    ASSERT_TRUE(PumpUntil(host, [&] { return engine->RespKind == kKindAck; }));
    auto other = ConnectFrom(kOtherLoopback, server->ListenPort());
    if (other == nullptr) {
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    }
    ASSERT_TRUE(
        PumpUntil(host, [&] { return other->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(logPane.Lines().contains(
        QStringLiteral("TCP接続を拒否しました: 127.0.0.2（接続中のリーダーがあります）")));
    EXPECT_TRUE(DropLines().isEmpty());
    EXPECT_EQ(reader->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(engine->State(), LinkState::Up);
}

// Keep-alive lets the system end a peer that vanished without a word, so that
// its half-open socket does not hold the link for hours.
TEST_F(Tcp, ServerPeerHasKeepAlive) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(kLoopback));
    QTcpSocket reader;
    reader.connectToHost(kLoopback, listener.serverPort());
    ASSERT_TRUE(PumpUntil(host, [&] { return listener.hasPendingConnections(); }));
    QTcpSocket* accepted = listener.nextPendingConnection();
    accepted->setParent(nullptr);
    RecordingSink sink;
    TcpServerTransport server(sink, 0, {});
    server.TakeConnection(accepted);
    ASSERT_EQ(sink.connected, 1);
    EXPECT_EQ(accepted->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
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
