#pragma once

#include <QCoreApplication>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/log_pane.h"
#include "core/virtual_host.h"
#include "fuzz/fuzz_input.h"
#include "link/link_engine.h"

namespace qvb::fuzz {

// A connected TCP socket without a network: the fuzzer says what the peer
// sent and when it left, and the transport reads it through QTcpSocket's
// own read functions.
class FakeSocket final : public QTcpSocket {
public:
    // A server's accepted connection starts connected, a client's socket
    // waits for connectToHost.
    enum class Start { Connected, Unconnected };

    FakeSocket(const QHostAddress& peer, Start start) {
        setPeerAddress(peer);
        setPeerPort(40000);
        if (start == Start::Connected) {
            Connect();
        }
    }

    using QTcpSocket::connectToHost;
    // The client transport's connection attempt succeeds at once.
    void connectToHost(const QString&, quint16, OpenMode, NetworkLayerProtocol) override {
        Connect();
        emit connected();
    }

    void Arrive(const QByteArray& bytes) {
        if (state() == ConnectedState) {
            pending_ += bytes;
            emit readyRead();
        }
    }
    void Leave() {
        if (state() == ConnectedState) {
            pending_.clear();
            setSocketState(UnconnectedState);
            emit disconnected();
        }
    }
    qint64 bytesAvailable() const override {
        return pending_.size() + QTcpSocket::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, pending_.size());
        std::memcpy(data, pending_.constData(), static_cast<size_t>(n));
        pending_.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64 size) override { return size; }

private:
    void Connect() {
        setSocketState(ConnectedState);
        setOpenMode(ReadWrite);
    }

    QByteArray pending_;
};

class YesBoxes final : public MessageBoxes {
public:
    Answer Show(const Request&) override { return Answer::Yes; }
    void Beep() override {}
};

// The link engine on a TCP link whose transport the target builds, every
// log switch on. The application object lets deleteLater run between inputs.
struct SocketFuzzLink {
    explicit SocketFuzzLink(const link::TransportFactory& factory) {
        static int argc = 1;
        static char name[] = "socket_fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        engine = std::make_unique<link::LinkEngine>(
            link::LinkSettings{.type = link::LinkType::Tcp, .tcpRole = link::TcpRole::Server},
            &logPane, link::LinkSeams{host, boxes, QString(), factory});
        engine->fDebugLog = 1;
    }
    ~SocketFuzzLink() {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The checks every step keeps.
    void CheckInvariants() const {
        Check(logPane.LineCount() <= kLogPaneMaxLines);
        Check(engine->RespKind >= link::kKindNone && engine->RespKind <= link::kKindTagType);
    }

    VirtualHost host;
    YesBoxes boxes;
    MemoryLogPane logPane;
    std::unique_ptr<link::LinkEngine> engine;
};

}  // namespace qvb::fuzz
