#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/log_pane.h"
#include "core/virtual_host.h"
#include "link/link_engine.h"
#include "link/memory_transport.h"
#include "tests/support/fake_message_boxes.h"

namespace qvb::link::test {

inline QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// The engine on an in-memory serial port under virtual time. Frames the engine
// sends are collected in `sent`; Receive() delivers bytes as a serial receive
// event would.
class LinkFixture : public ::testing::Test {
protected:
    struct Options {
        LinkType linkType = LinkType::Serial;
        int comPort = 3;
        int speedCode = 0;
        int parityCode = 0;
        bool openFails = false;
        QString portDevice = {};
        MessageBoxes* messageBoxes = nullptr;  // the fixture's own when none is given
    };

    void Create() { Create(Options()); }
    void Create(const Options& o) {
        LinkSeams seams{host, o.messageBoxes ? *o.messageBoxes : boxes, IniPath()};
        seams.transport = [this, o](TransportSink& sink) {
            auto t = std::make_unique<MemoryTransport>(
                sink, [this](const QByteArray& bytes) { sent.push_back(bytes); });
            t->SetOpenFails(o.openFails);
            port = t.get();
            return t;
        };
        const LinkSettings settings{.type = o.linkType,
                                    .comPort = o.comPort,
                                    .comPortDevice = o.portDevice,
                                    .speedCode = o.speedCode,
                                    .parityCode = o.parityCode};
        engine = std::make_unique<LinkEngine>(settings, &logPane, seams);
    }

    QString IniPath() const { return dir.filePath("qvb.ini"); }
    void Receive(const QByteArray& bytes) { port->Inject(bytes); }
    void Receive(const char* hex) { Receive(Hex(hex)); }
    // One receive tick's worth of receive processing.
    void Drain(int times = 1) {
        for (int i = 0; i < times; ++i) {
            engine->ReceiveProc();
        }
    }
    QByteArray RecvFrame() const {
        const auto& buf = engine->RecvBuf;
        return QByteArray(reinterpret_cast<const char*>(buf.data()), buf[3] + kFrameOverhead);
    }
    // The debug log on, the byte trace off.
    void Verbose() { engine->fDebugLog = 1; }

    QTemporaryDir dir;
    VirtualHost host;
    MemoryLogPane logPane;
    qvb::test::FakeMessageBoxes boxes;
    MemoryTransport* port = nullptr;
    std::vector<QByteArray> sent;
    std::unique_ptr<LinkEngine> engine;
};

}  // namespace qvb::link::test
