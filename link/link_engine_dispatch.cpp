// Routing of checked frames: what the waits see and what the log shows.
#include <span>

#include "core/byte_text.h"
#include "link/link_engine.h"
#include "link/report_decoders.h"
#include "link/response_texts.h"

namespace qvb::link {

namespace {

QString DataText(std::span<const uint8_t> frame, int from) {
    const int len = frame[3];
    return BytesToText(QByteArray(reinterpret_cast<const char*>(frame.data()) + 4 + from,
                                  std::max(len - from, 0)));
}

}  // namespace

void LinkEngine::KeepFrame(int kind) {
    const int size = assembler_.End() + 1;
    std::copy_n(assembler_.Frame(), size, RecvBuf.begin());
    // Only the tail of a longer earlier frame needs clearing.
    if (recvSize_ > size) {
        std::fill(RecvBuf.begin() + size, RecvBuf.begin() + recvSize_, 0);
    }
    recvSize_ = size;
    RespKind = kind;
}

// Verdicts and reports come unasked, so one can land in the same tick as the
// answer a wait is looking for; that answer stays until the next send clears
// it (a restore would otherwise count as unacknowledged).
void LinkEngine::NoteUnaskedFrame(int kind) {
    if (RespKind != kKindAck && RespKind != kKindNack && RespKind != kKindGate) {
        RespKind = kind;
    }
}

void LinkEngine::DispatchResponse() {
    const std::span<const uint8_t> frame(assembler_.Frame(),
                                         static_cast<size_t>(assembler_.End() + 1));
    const auto log = [this](const QStringList& lines) {
        for (const QString& line : lines) {
            WriteLog(line, LogLine::Diagnostic);
        }
    };
    switch (frame[2]) {
        case kAck:
            KeepFrame(kKindAck);
            break;
        case kNack:
            KeepFrame(kKindNack);
            WriteLog(NackText(frame[4], frame[5]), LogLine::Diagnostic);
            break;
        case kResultText:
            NoteUnaskedFrame(kKindResultText);
            CheckResultText(DataText(frame, 0));
            break;
        case kMessage:
            if (frame[4] == 'M') {
                WriteLog(DataText(frame, 1), LogLine::Diagnostic);
            }
            break;
        case kGateReport:
            KeepFrame(kKindGate);
            break;
        case kUid2Report:
            NoteUnaskedFrame(kKindUid2);
            WriteLog(Uid2Line(frame), LogLine::Diagnostic);
            break;
        case kTagTextReportL:
            NoteUnaskedFrame(kKindTagTextL);
            break;
        case kLcdReport:
            NoteUnaskedFrame(kKindLcd);
            log(LcdReportLines(frame));
            break;
        case kTagTextReportD:
            NoteUnaskedFrame(kKindTagTextD);
            break;
        case kMultiTagReport:
            NoteUnaskedFrame(kKindMultiTag);
            break;
        case kTagTypeReport:
            NoteUnaskedFrame(kKindTagType);
            log(TagTypeReportLines(frame));
            break;
        default:
            WriteLog(QStringLiteral("レスポンスフォーマットエラー"), LogLine::Diagnostic);
            break;
    }
}

void LinkEngine::CheckResultText(const QString& text) {
    if (text == QLatin1String("OK")) {
        fUpdateResult = 1;
        fUpdateOK = 1;
    } else if (text == QLatin1String("BR")) {
        fUpdateResult = 1;
        fUpdateOK = 0;
    }
}

}  // namespace qvb::link
