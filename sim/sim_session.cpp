/*
 * Connects the board model to the link, the OTA receiver and real time. Bytes from the PC go into
 * the model, whose timed outputs wait in a queue until a timer sends them; a finished upload feeds
 * the same queue. The outage is consulted both when bytes arrive and when they are about to leave,
 * so an answer already queued can still be lost.
 */
#include "sim/sim_session.h"

#include "sim/frame_trace.h"

namespace qvb::sim {

SimSession::SimSession(const Scenario& scenario, std::unique_ptr<SimLink> link, TraceSink trace)
    : model_(scenario),
      link_(std::move(link)),
      trace_(std::move(trace)),
      outage_(model_.GetScenario(), trace_),
      receiver_(model_.GetScenario(),
                {[this] { return model_.PcJoined(Now()); }, [this] { outage_.OnUploadStarted(); },
                 [this](const UploadOutcome& outcome) {
                     // The outage comes first, so that a link cut at the verdict also loses the
                     // outputs scheduled next.
                     outage_.OnVerdict();
                     Schedule(model_.FinishUpload(outcome, Now()));
                 },
                 trace_}) {
    clock_.start();
    sendTimer_.setSingleShot(true);
    sendTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sendTimer_, &QTimer::timeout, [this] { SendDue(); });
    model_.SetFrameObserver([this](const QByteArray& frame, bool good) {
        trace_(TraceRequest(frame, good));
        if (good) {
            outage_.OnGoodRequest();
            ReconnectIfDue();
        }
    });
    link_->onBytes = [this](const QByteArray& bytes) { FromPc(bytes); };
    link_->onNote = trace_;
}

bool SimSession::StartOta(QString* error) {
    return receiver_.Listen(model_.GetScenario().otaPort, error);
}

QString SimSession::StateLine() const {
    const BoardState& s = model_.State();
    return QStringLiteral("state: mode=%1 active=%2 rom=%3 restarts=%4 requests=%5 answers=%6")
        .arg(s.modeWord)
        .arg(s.activeMode)
        .arg(QString::fromLatin1(s.romVersion))
        .arg(s.restarts)
        .arg(s.requests)
        .arg(s.answers);
}

// The answer goes out on the old connection first; the new one comes well
// after it, so that the PC has read the answer before it drops that connection.
void SimSession::ReconnectIfDue() {
    constexpr int kReconnectAfterAnswerMs = 200;
    // The count is at least 1 after the increment, so a setting of 0 never matches.
    if (++goodRequests_ == model_.GetScenario().reconnectAfterRequest) {
        QTimer::singleShot(kReconnectAfterAnswerMs, &sendTimer_, [this] {
            trace_(QStringLiteral("link reconnects, the old connection left open"));
            link_->Reconnect();
        });
    }
}

void SimSession::Schedule(const std::vector<Output>& outputs) {
    const qint64 now = clock_.elapsed();
    const uint32_t now32 = static_cast<uint32_t>(now);
    for (const Output& o : outputs) {
        // Model times are 32-bit and wrap after about 49.7 days, while the queue uses 64 bits. The
        // signed difference bridges the wrap: with now = 4294967290 and atMs = 44 it is 50, so the
        // output is due 50 ms from now.
        pending_.emplace(now + static_cast<int32_t>(o.atMs - now32), o.bytes);
    }
    SendDue();
}

void SimSession::FromPc(const QByteArray& bytes) {
    if (outage_.Down()) {
        outage_.LoseIncoming(bytes);
        return;
    }
    Schedule(model_.Receive(bytes, Now()));
}

void SimSession::SendDue() {
    const qint64 now = clock_.elapsed();
    while (!pending_.empty() && pending_.begin()->first <= now) {
        // Copied before the erase, which destroys the queued bytes.
        const QByteArray bytes = pending_.begin()->second;
        pending_.erase(pending_.begin());
        if (outage_.Down()) {
            outage_.LoseOutgoing(bytes);
            continue;
        }
        for (const QString& line : TraceOutput(bytes)) {
            trace_(line);
        }
        link_->Write(bytes);
    }
    if (!pending_.empty()) {
        // Restarting a running timer moves its deadline, so a newly queued earlier output is not
        // held up by a later one.
        sendTimer_.start(static_cast<int>(pending_.begin()->first - now));
    }
}

}  // namespace qvb::sim
