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
        host.StartReceiveTick([] {
            if (link::currentEngine) {
                link::currentEngine->ReceiveTick();
            }
        });
    };
    sim.toPc = [this](const QByteArray& bytes) {
        if (port) {
            port->Inject(bytes);
        }
    };
}

BoardFixture::~BoardFixture() {
    host.StopReceiveTick();
    if (link::currentEngine == engine.get()) {
        link::currentEngine = nullptr;
    }
}

std::unique_ptr<link::LinkEngine> BoardFixture::MakeEngine(const Settings& s, LogPane* pane) {
    link::TransportFactory factory = [this](link::TransportSink& sink) {
        auto transport =
            std::make_unique<link::MemoryTransport>(sink, [this](const QByteArray& bytes) {
                sent_.push_back(bytes);
                sentAt_.push_back(host.ElapsedMs());
                sim.FromPc(bytes);
            });
        port = transport.get();
        if (tcpConnectAfterMs >= 0) {
            host.Schedule(tcpConnectAfterMs, [&sink] { sink.SetConnected(1); });
        }
        return transport;
    };
    return std::make_unique<link::LinkEngine>(
        nullptr, s.TCPPort, s.fTCPServer, s.TCPServPort, s.TCPServAddr, s.UseUSB, s.ComPort,
        s.ComSpeed, s.Parity, pane, link::LinkSeams{host, boxes, state.iniPath, factory});
}

link::LinkEngine& BoardFixture::CreateEngine() {
    engine = MakeEngine(state.settings, &logPane);
    link::currentEngine = engine.get();
    ui.startReceiveTick();
    return *engine;
}

QStringList BoardFixture::SentRequests() const {
    QStringList requests;
    for (const QByteArray& frame : sent_) {
        const int len = static_cast<uint8_t>(frame.at(3));
        requests << QString::fromLatin1(frame.mid(4, len).toHex(' ').toUpper());
    }
    return requests;
}

void BoardFixture::ClearSent() {
    sent_.clear();
    sentAt_.clear();
}

}  // namespace qvb::test
