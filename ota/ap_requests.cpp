/*
 * Asks the board for its access point, prepares it for the update and polls it for the update
 * endpoint. Each exchange goes through Request, after which the answer is read from board_ at
 * fixed offsets: [3] is its length byte, and addresses and ports come low byte first.
 * WaitApConnection repeats ReadOtaEndpoint behind a wait dialog. Results are written to the
 * caller's variables only after the answer has passed its checks.
 */
#include "ota/ap_requests.h"

#include "core/byte_text.h"
#include "link/frame.h"
#include "link/link_engine.h"

namespace qvb {

namespace {

constexpr uint8_t kApInfoParam = 0x71;
constexpr int kPollPauseMs = 500;

// Reads the byte as unsigned: where char is signed, 0xC0 would come out as -64 and spoil the sums
// and shifts. The index must lie inside the array.
uint8_t At(const QByteArray& a, int i) {
    return static_cast<uint8_t>(a.at(i));
}

}  // namespace

bool ApRequests::Request(const QByteArray& data, LogLine line) {
    const auto dump =
        line == LogLine::Always ? BoardRequests::Dump::Always : BoardRequests::Dump::Diagnostic;
    // The wait is skipped when sending failed.
    return board_.Send(data, dump) && board_.ShortWait();
}

bool ApRequests::ReadApInfo(WiFiAp& record, LogLine line) {
    QByteArray data;
    data.append(static_cast<char>(link::kSubReadParam)).append(static_cast<char>(kApInfoParam));
    // The answer is looked at only after a successful request, and its byte [5] must repeat the
    // parameter asked for.
    if (!Request(data, line) || At(board_.Answer(), 5) != kApInfoParam) {
        ctx_.log.WriteLog(QStringLiteral("NG"), line);
        return false;
    }
    const QByteArray a = board_.Answer();
    // The top byte is widened before its shift, because 128 or more shifted by 24 does not fit a
    // signed int.
    record.OTAAddr = At(a, 6) | (At(a, 7) << 8) | (At(a, 8) << 16) | (uint32_t(At(a, 9)) << 24);
    ctx_.log.WriteLog(QStringLiteral("IP  : ") + DottedAddress(record.OTAAddr), line);
    // Low byte first: 0x90 and 0x1F give 144 + 256 * 31 = 8080.
    record.OTAPort = static_cast<uint16_t>(At(a, 10) + 256 * At(a, 11));
    ctx_.log.WriteLog(QStringLiteral("Port: ") + QString::number(record.OTAPort), line);
    // The length counts 8 bytes besides the name: 20 leaves 12 name bytes from [12] on, and 8 or
    // less gives an empty name.
    const int nameLength = At(a, 3) - 8;
    record.APName = nameLength > 0 ? BytesToText(a.mid(12, nameLength)) : QString();
    ctx_.log.WriteLog(QStringLiteral("AP  : ") + record.APName, line);
    return true;
}

bool ApRequests::PrepareOta(uint8_t modeValue, TrailingByte trailing) {
    link::LinkEngine* engine = board_.Engine();
    if (engine && !engine->IsLinkOpen()) {
        engine->ReopenLink(static_cast<uint8_t>(ctx_.state.settings.comPort));
        // Frames are assembled on a timer tick, so the tick is started along with the reopened
        // link. The callback may be unset.
        if (ctx_.ui.startReceiveTick) {
            ctx_.ui.startReceiveTick();
        }
    }
    QByteArray data;
    data.append(static_cast<char>(link::kSubPrepareOta)).append(static_cast<char>(modeValue));
    if (trailing == TrailingByte::Sent) {
        data.append(char(1));
    }
    const bool acknowledged = Request(data, LogLine::Diagnostic);
    if (acknowledged) {
        ctx_.log.WriteLog(QStringLiteral("OK"), LogLine::Diagnostic);
    }
    return acknowledged;
}

bool ApRequests::ReadOtaEndpoint(uint16_t& port, uint32_t& address) {
    if (!Request(QByteArray(1, char(link::kSubReadState)), LogLine::Diagnostic)) {
        return false;
    }
    const QByteArray a = board_.Answer();
    // Another length, or a byte [7] other than 1, leaves port and address as they were, so the
    // caller can simply ask again.
    const int len = At(a, 3);
    // A short answer (LEN 10) still has bytes up to [14]: its ETX, SUM and CR.
    if ((len != 10 && len != 11) || At(a, 7) != 1) {
        return false;
    }
    port = static_cast<uint16_t>(At(a, 9) + 256 * At(a, 10));
    address = At(a, 11) | (At(a, 12) << 8) | (At(a, 13) << 16) | (uint32_t(At(a, 14)) << 24);
    ctx_.log.WriteLog(QStringLiteral("OTA Port        : ") + QString::number(port),
                      LogLine::Diagnostic);
    ctx_.log.WriteLog(QStringLiteral("OTA IP Address  : %1.%2.%3.%4")
                          .arg(At(a, 11))
                          .arg(At(a, 12))
                          .arg(At(a, 13))
                          .arg(At(a, 14)),
                      LogLine::Diagnostic);
    return true;
}

bool ApRequests::WaitApConnection(uint16_t& port, uint32_t& address, uint32_t timeoutMs,
                                  const std::function<int64_t()>& elapsedMs) {
    auto dialog = ctx_.ui.waitDialogs->Create();
    dialog->SetButtonVisible(false);
    dialog->SetProgressVisible(false);
    dialog->SetCaption(QStringLiteral("しばらくお待ちください"));
    const QString step = QStringLiteral("------- Check WiFi AP Connection ----------");
    dialog->SetStepText(step);
    ctx_.ui.setStatusText(step);
    ctx_.host.ProcessPending();
    dialog->Show();
    ctx_.host.ProcessPending();
    // The timeout counts from here; elapsedMs is the caller's own clock and only feeds the log
    // line.
    ctx_.deadline.Restart();
    bool result = false;
    for (;;) {
        if (ReadOtaEndpoint(port, address)) {
            ctx_.log.WriteLog(QStringLiteral("Connection: ") + QString::number(elapsedMs()) +
                                  QStringLiteral("ms"),
                              LogLine::Always);
            result = true;
            break;
        }
        // Checked after a failed request, so even a timeout of 0 makes one attempt. The wait can
        // overrun by a pause and one more request.
        if (ctx_.deadline.Passed(timeoutMs) || ctx_.state.stopRequested) {
            break;
        }
        ctx_.host.ProcessPending();
        ctx_.host.SleepMs(kPollPauseMs);
    }
    dialog->Close();
    return result;
}

}  // namespace qvb
