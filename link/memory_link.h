#pragma once

#include <QString>

#include <memory>

#include "core/log_pane.h"
#include "link/link_engine.h"
#include "link/memory_transport.h"

namespace qvb::link {

// The link engine on a serial port made of memory whose writes go nowhere,
// logging into memory: the receive path on its own, for measuring and fuzzing
// it. Bytes arrive through port->Inject.
class MemoryLink {
public:
    MemoryLink(Host& host, MessageBoxes& boxes)
        : engine(LinkSettings{.type = LinkType::Serial}, &logPane,
                 LinkSeams{host, boxes, QString(), [this](TransportSink& sink) {
                               auto transport = std::make_unique<MemoryTransport>(sink, nullptr);
                               port = transport.get();
                               return transport;
                           }}) {}

    MemoryLogPane logPane;
    MemoryTransport* port = nullptr;
    LinkEngine engine;
};

}  // namespace qvb::link
