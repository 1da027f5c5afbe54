// Random bytes through the whole receive path: receive events in chunks of
// random size, drains on the tick, the frame checks, the dispatcher and its
// decoders, with every log switch on.
#include <cstddef>
#include <cstdint>

#include "core/virtual_host.h"
#include "fuzz/fuzz_input.h"
#include "link/memory_link.h"

namespace {

class YesBoxes final : public qvb::MessageBoxes {
public:
    Answer Show(const Request&) override { return Answer::Yes; }
    void Beep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvb::link;
    using qvb::fuzz::Check;
    qvb::VirtualHost host;
    YesBoxes boxes;
    MemoryLink link(host, boxes);
    LinkEngine& engine = link.engine;
    MemoryTransport* port = link.port;
    engine.fDebugLog = 1;

    qvb::fuzz::Input in(data, size);
    engine.fRxTrace = in.Byte() & 1;
    while (!in.Empty()) {
        const uint8_t control = in.Byte();
        switch (control >> 6) {
            case 0:  // one receive event, one drain
            case 1:
                port->Inject(in.Chunk(control & 0x7F));
                engine.ReceiveProc();
                break;
            case 2:  // a receive event without a drain, so chunks pile up
                port->Inject(in.Chunk(static_cast<size_t>(control & 0x3F) << 4));
                break;
            default:  // quiet ticks, or a send that drops a half frame
                if (control & 0x20) {
                    engine.SendData(QByteArray(1, '\x41'));
                } else {
                    for (int i = 0; i < (control & 0x1F) * 4; ++i) {
                        engine.ReceiveProc();
                    }
                }
                break;
        }
        Check(link.logPane.LineCount() <= qvb::kLogPaneMaxLines);
        Check(engine.RespKind >= kKindNone && engine.RespKind <= kKindTagType);
        Check(engine.RecvBuf[3] + kFrameOverhead <= kMaxFrameSize);
    }
    engine.ReceiveProc();
    return 0;
}
