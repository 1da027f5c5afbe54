/*
 * Carries out the board requests: a frame is sent, a wait runs until the engine has an answer, and
 * the fields are cut from a copy of the engine's buffer. Results go to the shared MainState or to
 * the caller's references. The buffer holds one answer at a time, so each must be taken before the
 * next request. Answer() uses the engine without a null check and belongs after a wait that
 * succeeded.
 */
#include "board/board_requests.h"

#include "board/link_settings_refresh.h"
#include "core/byte_text.h"
#include "link/frame.h"
#include "link/frame_dump.h"
#include "link/link_engine.h"

namespace qvb {

namespace {

QByteArray Bytes(std::initializer_list<uint8_t> bytes) {
    QByteArray out;
    for (const uint8_t b : bytes) {
        out.append(static_cast<char>(b));
    }
    return out;
}

// Texts from the board: one character per byte.
QString BoardText(const QByteArray& answer, int from, int count) {
    // A length byte smaller than the bytes before the text gives a negative count, which mid()
    // would take as "all the rest": length 0 in ReadRomVersion gives -1.
    if (count <= 0) {
        return QString();
    }
    return BytesToText(answer.mid(from, count));
}

// The length byte counts from the sub-command at index 4. It is read as unsigned, so lengths above
// 127 stay positive.
int Len(const QByteArray& answer) {
    return static_cast<uint8_t>(answer.at(3));
}

// An acknowledgement echoes the sub-command it answers; a stale answer to
// another request must not pass for this one.
bool Echoes(const QByteArray& answer, uint8_t subCommand) {
    return static_cast<uint8_t>(answer.at(4)) == subCommand;
}

}  // namespace

// True means only that the frame was handed to the engine; whether the board accepted it is for
// the wait that follows to tell.
bool BoardRequests::Send(const QByteArray& data, Dump dump) {
    link::LinkEngine* engine = engine_;
    if (!engine) {
        return false;
    }
    const QByteArray frame = link::BuildRequest(engine->IDNo, data);
    if (dump != Dump::None && engine->fDebugLog) {
        log_.WriteLog(link::FrameDump(frame),
                      dump == Dump::Always ? LogLine::Always : LogLine::Diagnostic);
    }
    engine->SendData(frame);
    return true;
}

bool BoardRequests::AckWait(uint32_t timeoutMs, OnStop onStop) {
    link::LinkEngine* engine = engine_;
    if (!engine) {
        return false;
    }
    if (onStop == OnStop::WaitOn) {
        return engine->WaitResponseKind(link::kKindAck, timeoutMs);
    }
    // The flag is read anew on each call of the lambda, so a stop asked for during the wait is
    // seen too.
    return engine->WaitResponseKind(link::kKindAck, timeoutMs,
                                    [this] { return state_.stopRequested; });
}

bool BoardRequests::ShortWait() {
    link::LinkEngine* engine = engine_;
    return engine && engine->WaitResponse();
}

QByteArray BoardRequests::Answer() const {
    // The whole buffer: positions past a short answer read as the zeros the
    // engine leaves there, never outside it.
    const auto& buf = engine_->RecvBuf;
    // This constructor copies the bytes, so a later frame in the engine's buffer does not change
    // an answer already taken.
    return QByteArray(reinterpret_cast<const char*>(buf.data()), static_cast<int>(buf.size()));
}

bool BoardRequests::GetOperationMode(uint16_t& place, uint32_t timeoutMs) {
    if (!Send(Bytes({link::kSubReadState})) || !AckWait(timeoutMs)) {
        return false;
    }
    const QByteArray a = Answer();
    const auto* b = reinterpret_cast<const uint8_t*>(a.constData());
    // The low 16 bits of the 32-bit little-endian value at [5..8].
    place = static_cast<uint16_t>(b[5] | (b[6] << 8));
    return true;
}

bool BoardRequests::SetOperationMode(uint16_t word, uint32_t timeoutMs, OnStop onStop) {
    // The word travels low byte first, 0x1234 as 34 12; if the send fails, no wait is started.
    return Send(Bytes({link::kSubSetMode, static_cast<uint8_t>(word & 0xFF),
                       static_cast<uint8_t>(word >> 8)})) &&
           AckWait(timeoutMs, onStop);
}

bool BoardRequests::RestartBoard(uint32_t timeoutMs, OnStop onStop) {
    link::LinkEngine* engine = engine_;
    if (engine && engine->fDebugLog) {
        log_.WriteLog(QStringLiteral("RESTART_CMD: "), LogLine::Diagnostic);
    }
    return Send(Bytes({link::kSubRestart})) && AckWait(timeoutMs, onStop);
}

bool BoardRequests::ReadTargetId() {
    if (!Send(Bytes({link::kSubTargetId})) || !ShortWait()) {
        return false;
    }
    const QByteArray a = Answer();
    // Seven bytes are the sub-command at 4 and six more up to index 10, so the ID bytes read below
    // lie inside the answer.
    if (Len(a) != 7 || !Echoes(a, link::kSubTargetId)) {
        return false;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(a.constData());
    // Low byte first: 2B 01 gives 43 + 256 = 299, written as "012B".
    const int id = b[9] + 256 * b[10];
    state_.targetId = QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
    log_.WriteLog(QStringLiteral("ターゲットID情報"), LogLine::Diagnostic);
    log_.WriteLog(QStringLiteral("ID : ") + state_.targetId, LogLine::Always);
    return true;
}

bool BoardRequests::ReadRomVersion() {
    link::LinkEngine* engine = engine_;
    // Cleared before anything can fail, so a failed read leaves no earlier version standing;
    // ReadModelName keeps the old name instead.
    state_.RomVersion.clear();
    log_.WriteLog(QStringLiteral("I/FボードのＲＯＭのバージョン情報"), LogLine::Diagnostic);
    if (!engine) {
        return false;
    }
    engine->RequestRomVersion();
    if (!ShortWait()) {
        return false;
    }
    const QByteArray a = Answer();
    if (!Echoes(a, link::kSubRomVersion)) {
        return false;
    }
    // The length includes the sub-command, hence one less: length 10 gives 9 characters from index
    // 5.
    state_.RomVersion = BoardText(a, 5, Len(a) - 1);
    return true;
}

bool BoardRequests::ReadModelName() {
    link::LinkEngine* engine = engine_;
    log_.WriteLog(QStringLiteral("機種名（ModelName）の取得"), LogLine::Diagnostic);
    if (!engine) {
        return false;
    }
    engine->RequestModelName();
    if (!ShortWait()) {
        return false;
    }
    const QByteArray a = Answer();
    if (!Echoes(a, link::kSubModelName)) {
        return false;
    }
    state_.modelName = BoardText(a, 5, Len(a) - 1);
    return true;
}

// Leaves the answer in the engine's buffer, where the caller picks it up with Answer().
bool BoardRequests::ReadParameter(uint8_t param, uint32_t timeoutMs) {
    return Send(Bytes({link::kSubReadParam, param})) && AckWait(timeoutMs);
}

bool BoardRequests::ReadWifiCredentials(QString& ssid, QString& password, uint32_t timeoutMs) {
    if (ReadParameter(kParamSsid, timeoutMs)) {
        const QByteArray a = Answer();
        // Here one more byte stands between sub-command and text, so the text starts at 6 and a
        // length of 10 gives 8 characters.
        ssid = BoardText(a, 6, Len(a) - 2);
        log_.WriteLog(ssid, LogLine::Diagnostic);
    }
    if (!ReadParameter(kParamPassword, timeoutMs)) {
        return false;
    }
    const QByteArray a = Answer();
    password = BoardText(a, 6, Len(a) - 2);  // never logged
    return true;
}

bool BoardRequests::ReadTcpIpParameters(BoardNetworkParams& record, uint32_t timeoutMs) {
    if (!ReadParameter(kParamTcpIp, timeoutMs)) {
        log_.WriteLog(QStringLiteral("NG"), LogLine::Diagnostic);
        return false;
    }
    log_.WriteLog(QStringLiteral("OK"), LogLine::Diagnostic);
    const QByteArray a = Answer();
    // Only a length of 2 + 25 = 27 is decoded, as the decoder reads indexes 6 to 30
    // unconditionally; otherwise the record keeps its fields.
    if (Len(a) == 2 + kTcpIpBlockSize) {
        DecodeTcpIpBlock(reinterpret_cast<const uint8_t*>(a.constData()) + 6, record);
    }
    return true;
}

bool BoardRequests::ReadNetworkParameters(uint32_t timeoutMs) {
    // The TCP/IP block is not requested when the credentials fail. Both reads write straight into
    // NetParam, so a failure in the second leaves the new credentials there while the link
    // settings stay as they were.
    if (!ReadWifiCredentials(state_.NetParam.SSID, state_.NetParam.Password, timeoutMs) ||
        !ReadTcpIpParameters(state_.NetParam, timeoutMs)) {
        return false;
    }
    RefreshLinkSettings(state_.NetParam, state_.settings);
    return true;
}

}  // namespace qvb
