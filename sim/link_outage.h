#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <functional>

#include "link/frame_assembler.h"
#include "sim/scenario.h"

namespace qvb::sim {

// The serial cable between the PC and the board pulled at a chosen moment
// and, if the scenario says so, plugged back in after a while. While it is
// out nothing either side sends arrives; the trace still shows what was lost
// ("LOST RX …", "LOST TX …"), so a test can tell what the PC tried.
class LinkOutage {
public:
    using TraceSink = std::function<void(const QString&)>;

    LinkOutage(const Scenario& scenario, TraceSink trace);

    // The moments an outage can begin at; each starts it when it is the one
    // the scenario chose.
    void OnGoodRequest();
    void OnUploadStarted();
    void OnVerdict();

    bool Down() const { return down_; }
    void LoseIncoming(const QByteArray& bytes);
    void LoseOutgoing(const QByteArray& bytes);

private:
    void BeginIf(LinkDownAt moment);

    const Scenario& scenario_;
    TraceSink trace_;
    link::FrameAssembler assembler_;
    QTimer backTimer_;
    int goodRequests_ = 0;
    bool down_ = false;
    bool happened_ = false;
};

}  // namespace qvb::sim
