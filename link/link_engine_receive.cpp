// Receiving, frame checks and the response waits of the link engine.
#include <algorithm>
#include <span>

#include "core/byte_text.h"
#include "link/frame_dump.h"
#include "link/link_engine.h"

namespace qvb::link {

// Only queues the bytes; parsing waits for a drain. The ring refuses a chunk that does not fit as
// a whole, so the logged count is the entire chunk.
bool LinkEngine::Enqueue(const uint8_t* data, int n) {
    if (!ring_.Enqueue(data, n)) {
        WriteLog(QStringLiteral("RX OVERFLOW: %1 bytes dropped").arg(n), LogLine::Diagnostic);
        return false;
    }
    return true;
}

// Ring and assembler are cleared together: bytes left in either would be joined to the next
// arrivals as if they were one stream.
void LinkEngine::ResetReceive() {
    ring_.Reset();
    idleDrainsLeft_ = 0;
    assembler_.Reset();
}

// A nested call leaves the ring untouched, so the bytes it was called for stay queued for a later
// drain. The bad-frame count is written once the drain is over, still under the guard.
void LinkEngine::ReceiveProc() {
    if (draining_) {
        return;  // re-entered from a dialog's message loop inside a drain
    }
    draining_ = true;
    DrainRing();
    LogCountedBadFrames();
    draining_ = false;
}

// Lets a wait loop take frames without relying on the drain tick. The test for waiting bytes
// matters: an empty drain uses up idleDrainsLeft_, so fast polling would soon drop a half-received
// frame.
void LinkEngine::TakeArrivedFrames() {
    if (ring_.Waiting() > 0) {
        ReceiveProc();
    }
}

void LinkEngine::DrainRing() {
    // The amount is fixed at entry, so bytes that arrive during the loop are left for the next
    // drain and the loop ends.
    const int waiting = ring_.Waiting();
    if (waiting == 0) {
        // A pause inside a frame is tolerated for kIdleDrains empty drains. If that were 2, the
        // first two would keep the partial frame and the third would drop it.
        if (idleDrainsLeft_ > 0) {
            --idleDrainsLeft_;
        } else {
            assembler_.Reset();
        }
        return;
    }
    idleDrainsLeft_ = kIdleDrains;
    const bool tracing = fRxTrace != 0;
    QString trace = tracing ? QStringLiteral("RX:") : QString();
    int left = waiting;
    while (left > 0) {
        std::span<const uint8_t> bytes = ring_.Contiguous();
        // A traced byte is shown as part of its frame so far, so it goes in alone.
        bytes = bytes.first(static_cast<size_t>(tracing ? 1 : std::min<int>(left, bytes.size())));
        // Read before Feed changes it: TraceText needs the number of frame bytes that came before
        // this one.
        const int before = assembler_.InFrame() ? assembler_.Count() : 0;
        const FrameAssembler::Step step = assembler_.Feed(bytes);
        // Feed may stop before the end of the run, so only the used bytes are consumed. This comes
        // before the switch because a reopen during a box may reset the ring, and skipping
        // afterwards would move the read position past the write position.
        ring_.Skip(step.used);
        left -= step.used;
        if (tracing) {
            trace += TraceText(bytes.front(), before, step.result);
        }
        switch (step.result) {
            case FrameAssembler::Result::Good:
                transport_->NoteGoodFrame();
                DispatchResponse();
                break;
            case FrameAssembler::Result::Bad:
                // A bad frame that gets no box is left to the summary line written after the
                // drain.
                if (badFrames_.Add() == BadFrameFlood::Action::ShowBox) {
                    ReportBadFrame();
                }
                // A reopen inside the box's message loop may have emptied the ring.
                left = std::min(left, ring_.Waiting());
                break;
            case FrameAssembler::Result::None:
                break;
        }
    }
    if (tracing) {
        WriteLog(trace, LogLine::Diagnostic);
    }
}

// A byte outside a frame becomes plain hex. For a finished frame, good or bad, the length comes
// from End(), the index of the closing CR: with End() at 9, ten bytes are dumped.
QString LinkEngine::TraceText(uint8_t byte, int before, FrameAssembler::Result result) const {
    if (!assembler_.InFrame() && result == FrameAssembler::Result::None) {
        return HexByte(byte) + QLatin1Char(' ');
    }
    // Inside a frame the byte is traced as part of the frame so far, so that
    // a secret is masked however the frame was split between ticks.
    const int received =
        result == FrameAssembler::Result::None ? assembler_.Count() : assembler_.End() + 1;
    return FrameDump(QByteArray(reinterpret_cast<const char*>(assembler_.Frame()), received),
                     before);
}

void LinkEngine::ReportBadFrame() {
    WriteLog(QStringLiteral("SUM EEROR"), LogLine::Diagnostic);
    // Taking End() bytes leaves out the CR at that index. The copy is made before the box opens,
    // whose message loop may reopen the port and reset the assembler.
    const QByteArray withoutCr(reinterpret_cast<const char*>(assembler_.Frame()), assembler_.End());
    boxes_.Show({QStringLiteral("SUM EEROR: ") + FrameDump(withoutCr), QString(),
                 MessageBoxes::Icon::Question, MessageBoxes::Buttons::Yes,
                 MessageBoxes::Owner::MainWindow});
}

void LinkEngine::LogCountedBadFrames() {
    const int counted = badFrames_.EndDrain();
    if (counted > 0) {
        WriteLog(
            QStringLiteral("SUM EEROR: 続けて受信した不正なフレーム%1件（メッセージ表示は省略）")
                .arg(counted),
            LogLine::Always);
    }
}

// Judges the frame in RecvBuf by its code at index 2: only ACK gives true. Index 4 is the first
// DATA byte; the zero-NACK box is asked for by WaitResponse but not by WaitResponseKind.
bool LinkEngine::ResponseVerdict(bool boxOnNackZero) {
    switch (RecvBuf[2]) {
        case kAck:
            return true;
        case kNack:
            WriteLog(QStringLiteral("NACK 受信"), LogLine::Diagnostic);
            if (boxOnNackZero && RecvBuf[4] == 0x00) {
                boxes_.Show({QStringLiteral("NACK : 0x00"), QString(), MessageBoxes::Icon::None,
                             MessageBoxes::Buttons::Ok, MessageBoxes::Owner::MainWindow});
            }
            return false;
        default:
            return false;
    }
}

// Accepts a response of whatever kind. RespKind is not cleared here, so a kind already recorded
// ends the wait on the first pass.
bool LinkEngine::WaitResponse() {
    deadline_.Restart();
    for (;;) {
        // Pumping first lets receive events fill the ring, which the next call then parses in the
        // same pass.
        host_.Pump();
        TakeArrivedFrames();
        if (RespKind != kKindNone) {
            return ResponseVerdict(true);
        }
        // Tested last, so a response taken in the final pass still counts.
        if (deadline_.Passed(kResponseWaitMs)) {
            WriteLog(QStringLiteral("レスポンス待ち　タイムオーバー"), LogLine::Diagnostic);
            return false;
        }
    }
}

// Responses of other kinds do not end this wait. giveUp may be empty; it is asked after the
// response check, so a matching response in the same pass wins, and giving up writes no time-over
// line.
bool LinkEngine::WaitResponseKind(int kind, uint32_t timeoutMs,
                                  const std::function<bool()>& giveUp) {
    deadline_.Restart();
    for (;;) {
        host_.Pump();
        TakeArrivedFrames();
        if (RespKind == kind) {
            return ResponseVerdict(false);
        }
        if (giveUp && giveUp()) {
            return false;
        }
        if (deadline_.Passed(timeoutMs)) {
            WriteLog(QStringLiteral("レスポンス待ち　タイムオーバー"), LogLine::Diagnostic);
            return false;
        }
    }
}

// The request's DATA is the single sub-code byte. This method runs no wait loop of its own.
void LinkEngine::RequestRomVersion() {
    const QByteArray frame = BuildRequest(IDNo, QByteArray(1, static_cast<char>(kSubRomVersion)));
    if (fDebugLog != 0) {
        WriteLog(FrameDump(frame), LogLine::Diagnostic);
    }
    SendData(frame);
}

void LinkEngine::RequestModelName() {
    const QByteArray frame = BuildRequest(IDNo, QByteArray(1, static_cast<char>(kSubModelName)));
    if (fDebugLog != 0) {
        WriteLog(QStringLiteral("機種名（ModelName）の取得"), LogLine::Diagnostic);
        WriteLog(FrameDump(frame), LogLine::Diagnostic);
    }
    SendData(frame);
}

}  // namespace qvb::link
