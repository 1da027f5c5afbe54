/*
 * Decides when the link goes down and comes back, and names what is lost meanwhile. The On methods
 * report moments, and BeginIf starts the outage at the one the scenario chose. The Lose methods
 * only write trace lines, so the caller must ask Down() and route the bytes itself.
 */
#include "sim/link_outage.h"

#include "sim/frame_trace.h"

namespace qvb::sim {

LinkOutage::LinkOutage(const Scenario& scenario, TraceSink trace)
    : scenario_(scenario), trace_(std::move(trace)) {
    backTimer_.setSingleShot(true);
    QObject::connect(&backTimer_, &QTimer::timeout, [this] {
        down_ = false;
        trace_(QStringLiteral("link back"));
    });
}

void LinkOutage::OnGoodRequest() {
    // Counts from 1 and matches by equality: a setting of 3 cuts the link at the third good
    // request.
    if (++goodRequests_ == scenario_.linkDownAtRequest) {
        BeginIf(LinkDownAt::Request);
    }
}

void LinkOutage::OnUploadStarted() {
    BeginIf(LinkDownAt::Upload);
}

void LinkOutage::OnVerdict() {
    BeginIf(LinkDownAt::Verdict);
}

// One outage per run: a cable pulled twice is a scenario of its own.
void LinkOutage::BeginIf(LinkDownAt moment) {
    if (happened_ || scenario_.linkDownAt != moment) {
        return;
    }
    happened_ = true;
    down_ = true;
    assembler_.Reset();
    trace_(QStringLiteral("link down"));
    // Without a duration the link stays down, since only the timer clears down_.
    if (scenario_.linkDownForMs) {
        backTimer_.start(static_cast<int>(*scenario_.linkDownForMs));
    }
}

void LinkOutage::LoseIncoming(const QByteArray& bytes) {
    // The assembler keeps a partial frame between calls, so a frame split over two reads still
    // gives one LOST line.
    for (const char c : bytes) {
        const auto result = assembler_.Feed(static_cast<uint8_t>(c));
        if (result != link::FrameAssembler::Result::None) {
            trace_(QStringLiteral("LOST ") +
                   TraceRequest(assembler_.FrameBytes(),
                                result == link::FrameAssembler::Result::Good));
        }
    }
}

void LinkOutage::LoseOutgoing(const QByteArray& bytes) {
    for (const QString& line : TraceOutput(bytes)) {
        trace_(QStringLiteral("LOST ") + line);
    }
}

}  // namespace qvb::sim
