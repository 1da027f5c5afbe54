/*
 * Joins a link engine and a simulated board in one process on a shared host. Frames the engine
 * sends pass through a MemoryTransport, are recorded with their time and go to the board; the
 * board's bytes are injected back into the same transport. CreateEngine registers the engine
 * before starting the receive tick that drives its reading.
 */
#include "tests/support/board_fixture.h"

namespace qvb::test {

BoardFixture::BoardFixture(sim::Scenario scenario) : sim(host, std::move(scenario)) {
    state.iniPath = dir_.filePath("QVBVerUPTool/updater.ini");
    state.programPath = dir_.filePath("updater");
    ui.waitDialogs = &waits;
    ui.setStatusText = [this](const QString& text) { status = text; };
    ui.setEnabled = [this](bool on) { enabled = on; };
    ui.startReceiveTick = [this] {
        ++receiveTickStarts;
        host.StartReceiveTick([this] {
            // Looked up afresh on each tick, so the tick may run while no engine is registered.
            if (link::LinkEngine* engine = board.Engine()) {
                engine->ReceiveTick();
            }
        });
    };
    sim.toPc = [this](const QByteArray& bytes) {
        // Until the factory has made a transport, the board's bytes are dropped.
        if (port) {
            port->Inject(bytes);
        }
    };
}

BoardFixture::~BoardFixture() {
    host.StopReceiveTick();
}

std::unique_ptr<link::LinkEngine> BoardFixture::MakeEngine(const Settings& s, LogPane* pane) {
    link::TransportFactory factory = [this](link::TransportSink& sink) {
        auto transport =
            std::make_unique<link::MemoryTransport>(sink, [this](const QByteArray& bytes) {
                // Recorded before the board sees the frame, so anything sent in reaction to it
                // lands behind it.
                sent_.push_back(bytes);
                sentAt_.push_back(host.ElapsedMs());
                sim.FromPc(bytes);
            });
        port = transport.get();
        // A negative value schedules no change to Up.
        if (tcpConnectAfterMs >= 0) {
            host.Schedule(tcpConnectAfterMs, [&sink] { sink.SetLinkState(link::LinkState::Up); });
        }
        return transport;
    };
    auto made = std::make_unique<link::LinkEngine>(
        link::LinkSettingsFrom(s), pane, link::LinkSeams{host, boxes, state.iniPath, factory});
    engineAlive = true;
    QObject::connect(made.get(), &QObject::destroyed, [this] { engineAlive = false; });
    return made;
}

link::LinkEngine& BoardFixture::CreateEngine() {
    engine = MakeEngine(state.settings, &logPane);
    board.UseEngine(engine.get());
    ui.startReceiveTick();
    return *engine;
}

QStringList BoardFixture::SentRequests() const {
    QStringList requests;
    for (const QByteArray& frame : sent_) {
        // Byte 3 holds the payload length and the payload starts at byte 4: 02 00 45 01 90 03 and
        // its sum give "90".
        const int len = static_cast<uint8_t>(frame.at(3));
        requests << QString::fromLatin1(frame.mid(4, len).toHex(' ').toUpper());
    }
    return requests;
}

void BoardFixture::ClearSent() {
    // Both lists are cleared together because entry i of one belongs to entry i of the other.
    sent_.clear();
    sentAt_.clear();
}

}  // namespace qvb::test
