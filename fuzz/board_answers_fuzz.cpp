// Arbitrary answers to every reader of the board's answers: the operating
// mode, target ID, ROM version, model name, Wi-Fi credentials, TCP/IP block,
// access point and OTA endpoint. Each request is answered with the script's
// next frame (most with a good sum, so that it reaches the answer buffer with
// any command, length and data), or with raw bytes, or not at all.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "board/board_requests.h"
#include "board/main_context.h"
#include "core/deadline.h"
#include "core/log_pane.h"
#include "core/virtual_host.h"
#include "fuzz/fuzz_input.h"
#include "link/frame.h"
#include "link/link_engine.h"
#include "link/memory_transport.h"
#include "ota/ap_requests.h"

namespace {

using qvb::fuzz::Check;
using qvb::fuzz::Input;

constexpr uint32_t kWaitMs = 200;
// A script byte gives the data length in NextAnswer, so one framed answer carries at most 255
// bytes, and no text read from it may be longer.
constexpr int kMaxBoardText = 255;

// Answers at once, so a question raised during a request never waits for a person.
class YesBoxes final : public qvb::MessageBoxes {
public:
    Answer Show(const Request&) override { return Answer::Yes; }
    void Beep() override {}
};

// Takes the next answer from the script. The low two bits of the control byte choose its form: 0
// silence, 1 raw bytes, 2 or 3 a built frame. A used-up script reads as zeros, so requests still
// open then meet silence.
QByteArray NextAnswer(Input& in) {
    const uint8_t control = in.Byte();
    switch (control & 3) {
        case 0:
            return {};  // the board stays silent
        case 1:
            return in.Chunk(in.Byte());  // raw bytes, sum and all
        default: {
            // Bit 2 decides who picks the code: control 0x02 gives kAck, while 0x06 takes the code
            // from the next script byte.
            const uint8_t code = (control & 4) ? in.Byte() : qvb::link::kAck;
            return qvb::link::BuildFrame(0, code, in.Chunk(in.Byte()));
        }
    }
}

// The remainder maps every byte value to a reader: 14 gives 6, the access point, and 15 gives 7,
// the OTA endpoint.
void CallOneReader(uint8_t which, qvb::BoardRequests& board, qvb::ApRequests& ap,
                   qvb::MainState& state) {
    switch (which % 8) {
        case 0: {
            uint16_t mode = 0;
            board.GetOperationMode(mode, kWaitMs);
            break;
        }
        case 1:
            board.ReadTargetId();
            break;
        case 2:
            board.ReadRomVersion();
            break;
        case 3:
            board.ReadModelName();
            break;
        case 4:
            board.ReadWifiCredentials(state.NetParam.SSID, state.NetParam.Password, kWaitMs);
            break;
        case 5:
            board.ReadTcpIpParameters(state.NetParam, kWaitMs);
            break;
        case 6:
            ap.ReadApInfo(state.WiFi_AP, qvb::LogLine::Always);
            break;
        default: {
            uint16_t port = 0;
            uint32_t address = 0;
            ap.ReadOtaEndpoint(port, address);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvb;
    VirtualHost host;
    YesBoxes boxes;
    MemoryLogPane logPane;
    AppLog log(&logPane);
    log.fDiagLog = 1;
    MainState state;
    Input in(data, size);

    link::MemoryTransport* port = nullptr;
    link::LinkSeams seams{host, boxes, QString(), [&](link::TransportSink& sink) {
                              auto t = std::make_unique<link::MemoryTransport>(
                                  sink, [&](const QByteArray&) {
                                      const QByteArray answer = NextAnswer(in);
                                      // The answer is delivered through the host's schedule, not
                                      // from inside the write. It is captured by value because the
                                      // local is gone by then.
                                      host.Schedule(1, [&port, answer] { port->Inject(answer); });
                                  });
                              // The returned pointer hands over ownership; port only observes, and
                              // is set again whenever the factory runs.
                              port = t.get();
                              return t;
                          }};
    link::LinkEngine engine(link::LinkSettings{.type = link::LinkType::Serial}, &logPane, seams);
    engine.fDebugLog = 1;
    engine.fRxTrace = 1;
    host.StartReceiveTick([&engine] { engine.ReceiveTick(); });

    MainWindowUi ui;
    Deadline deadline(host);
    MainContext ctx{host, log, boxes, state, ui, deadline};
    BoardRequests board(log, state);
    board.UseEngine(&engine);
    ApRequests ap(ctx, board);
    // Each round uses up at least the selector byte, so the loop ends. The state is kept between
    // rounds, so later answers land on what earlier ones left.
    while (!in.Empty()) {
        CallOneReader(in.Byte(), board, ap, state);
        Check(state.RomVersion.size() <= kMaxBoardText);
        Check(state.modelName.size() <= kMaxBoardText);
        Check(state.NetParam.SSID.size() <= kMaxBoardText);
        Check(state.NetParam.Password.size() <= kMaxBoardText);
        Check(state.WiFi_AP.APName.size() <= kMaxBoardText);
        Check(logPane.LineCount() <= kLogPaneMaxLines);
    }
    // The tick refers to the engine, which is destroyed before the host, so it is stopped first.
    host.StopReceiveTick();
    return 0;
}
