// The TCP server link's receive path fed by fake sockets: readers connecting
// from allowed and other addresses, bytes arriving in chunks up to far more
// than the receive ring holds, drains on the tick, readers leaving and frames
// sent. One reader at a time, and the engine's link state follows it.
#include <QPointer>

#include <cstddef>
#include <cstdint>

#include "fuzz/socket_fuzz_link.h"
#include "link/tcp_server_transport.h"

namespace {

const QHostAddress kPeers[] = {
    QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("::ffff:127.0.0.1")),
    QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("::1"))};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvb;
    using fuzz::Check;
    using fuzz::FakeSocket;
    fuzz::Input in(data, size);
    // The listener is never bound ("-" is no address): connections are handed
    // in the way the listener hands them over.
    link::TcpServerTransport* server = nullptr;
    const QString allowedPeer = (in.Byte() & 1) != 0 ? QStringLiteral("127.0.0.1") : QString();
    fuzz::SocketFuzzLink link([&](link::TransportSink& sink) {
        auto t = std::make_unique<link::TcpServerTransport>(
            sink, 0, link::TcpServerAddresses{QStringLiteral("-"), allowedPeer});
        server = t.get();
        return t;
    });
    QPointer<FakeSocket> last;  // the reader the server took last
    while (!in.Empty()) {
        const uint8_t control = in.Byte();
        switch (control >> 5) {
            case 0: {  // a reader connects
                const bool hadPeer = server->ActiveConnections() == 1;
                auto* socket = new FakeSocket(kPeers[control & 3], FakeSocket::Start::Connected);
                server->TakeConnection(socket);
                if (!hadPeer && server->ActiveConnections() == 1) {
                    last = socket;
                }
                break;
            }
            case 1:
            case 2:  // bytes from the last reader
                if (last) {
                    last->Arrive(in.Chunk(control & 0x3F));
                }
                break;
            case 3:  // a flood: the same chunk many times without a drain
                if (last) {
                    const QByteArray chunk = in.Chunk(256);
                    for (int i = 0; i < (control & 0x1F) * 8; ++i) {
                        last->Arrive(chunk);
                    }
                }
                break;
            case 4:
            case 5:  // receive ticks
                for (int i = 0; i <= (control & 0x1F); ++i) {
                    link.engine->ReceiveProc();
                }
                break;
            case 6:  // the last reader leaves
                if (last) {
                    last->Leave();
                }
                break;
            default:  // a request goes out
                link.engine->SendData(QByteArray(1, static_cast<char>(control)));
                break;
        }
        link.CheckInvariants();
        Check((link.engine->State() == link::LinkState::Up) == (server->ActiveConnections() == 1));
    }
    return 0;
}
