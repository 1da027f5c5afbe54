// The TCP client link's receive path fed by a fake socket: bytes arriving in
// chunks up to far more than the receive ring holds, drains on the tick, the
// reader leaving, socket errors and reopens of the link.
#include <cstddef>
#include <cstdint>

#include "fuzz/socket_fuzz_link.h"
#include "link/tcp_client_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvb;
    using fuzz::Check;
    using fuzz::FakeSocket;
    fuzz::Input in(data, size);
    FakeSocket* socket = nullptr;
    fuzz::SocketFuzzLink link([&](link::TransportSink& sink) {
        auto fake = std::make_unique<FakeSocket>(QHostAddress(QStringLiteral("127.0.0.1")),
                                                 FakeSocket::Start::Unconnected);
        socket = fake.get();
        // The retry pause is a real timer; no event loop runs here to fire it.
        return std::make_unique<link::TcpClientTransport>(sink, QStringLiteral("127.0.0.1"), 10777,
                                                          1000, std::move(fake));
    });
    while (!in.Empty()) {
        const uint8_t control = in.Byte();
        switch (control >> 5) {
            case 0:
            case 1:
            case 2:  // bytes from the reader
                socket->Arrive(in.Chunk(control & 0x3F));
                break;
            case 3: {  // a flood: the same chunk many times without a drain
                const QByteArray chunk = in.Chunk(256);
                for (int i = 0; i < (control & 0x1F) * 8; ++i) {
                    socket->Arrive(chunk);
                }
                break;
            }
            case 4:  // receive ticks
                for (int i = 0; i <= (control & 0x1F); ++i) {
                    link.engine->ReceiveProc();
                }
                break;
            case 5:  // the reader leaves, or the socket reports an error
                if ((control & 1) != 0) {
                    socket->Leave();
                } else {
                    emit socket->errorOccurred(
                        static_cast<QAbstractSocket::SocketError>((control >> 1) & 0x0F));
                }
                break;
            case 6:  // the link is opened again
                link.engine->OpenLink();
                break;
            default:  // a request goes out
                link.engine->SendData(QByteArray(1, static_cast<char>(control)));
                break;
        }
        link.CheckInvariants();
        Check((link.engine->State() == link::LinkState::Up) ==
              (socket->state() == QAbstractSocket::ConnectedState));
    }
    return 0;
}
