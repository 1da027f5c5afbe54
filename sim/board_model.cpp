/*
 * Plays the board's side of the link: request bytes go in and timed answer frames come out, with a
 * scenario bending the behaviour. Receive assembles frames and hands good ones to HandleFrame,
 * which filters them by silence, command, length and scripted NACKs before Answer touches the
 * state. Answers leave through Emit, which relies on the id of the latest frame and on a running
 * answer count. An update spans several calls: a prepare request starts the join delay,
 * FinishUpload stores the new version, and only a restart request makes it the ROM version.
 */
#include "sim/board_model.h"

#include <utility>

#include "link/frame.h"

namespace qvb::sim {
namespace {

// NACK codes the board uses (same table the tool logs from).
constexpr uint8_t kNackDataCount = 0x41;
constexpr uint8_t kNackCommandSum = 0x42;
constexpr uint8_t kNackBadCommand = 0x44;

// Parameter numbers of sub-commands 03/04.
constexpr uint8_t kParamSsid = 2;
constexpr uint8_t kParamPassword = 3;
constexpr uint8_t kParamTcpIp = 4;
// Can be read but not written: AnswerParamWrite has no case for it and answers 0x44.
constexpr uint8_t kParamApInfo = 0x71;

// Delay between the end of an upload and the result text on the link (ms).
constexpr uint32_t kResultTextDelayMs = 50;

// Low byte first, for at most 4 bytes, since a shift by 32 would be undefined. 9004 is 0x232C, so
// two bytes come out as 2C 23.
void AppendLe(QByteArray& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::array<uint8_t, 25> DefaultTcpIpBlock() {
    QByteArray b;
    b.append(char(0x40));        // flags: access-point mode, fixed address
    AppendLe(b, 0xFFFFFF00, 4);  // 255.255.255.0
    AppendLe(b, 9004, 2);        // TCP port
    AppendLe(b, 0xC0A8000A, 4);  // 192.168.0.10
    AppendLe(b, 9005, 2);        // second port
    AppendLe(b, 0xC0A80001, 4);  // 192.168.0.1
    AppendLe(b, 0, 4);
    AppendLe(b, 0, 4);
    std::array<uint8_t, 25> block{};
    std::copy(b.cbegin(), b.cend(), block.begin());
    return block;
}

// Whether LEN fits the sub-command; parameter writes check their value later.
bool LengthFits(uint8_t sub, int len) {
    // The length counts the sub-command byte itself, so setting the mode takes 3: the sub-command
    // and a 16-bit word. Answer and NackCodeFor index data[1] and data[2] on the strength of this
    // test.
    switch (sub) {
        case link::kSubReadState:
        case link::kSubTargetId:
        case link::kSubRestart:
        case link::kSubRomVersion:
        case link::kSubModelName:
            return len == 1;
        case link::kSubSetMode:
            return len == 3;
        case link::kSubReadParam:
            return len == 2;
        case link::kSubWriteParam:
            return len >= 2;
        case link::kSubPrepareOta:
            return len == 2 || len == 3;
        default:
            return true;
    }
}

// A new sub-command needs a case here and in Answer, and one in LengthFits if its length matters;
// without the one here it is refused with 0x44 before the others are asked.
bool KnownSub(uint8_t sub) {
    switch (sub) {
        case link::kSubReadState:
        case link::kSubSetMode:
        case link::kSubReadParam:
        case link::kSubWriteParam:
        case link::kSubTargetId:
        case link::kSubRestart:
        case link::kSubPrepareOta:
        case link::kSubRomVersion:
        case link::kSubModelName:
            return true;
        default:
            return false;
    }
}

QByteArray Nack(uint8_t code) {
    return QByteArray(1, static_cast<char>(code));
}
BoardModel::Reply AckReply(QByteArray data) {
    return {link::kAck, std::move(data)};
}
BoardModel::Reply NackReply(uint8_t code) {
    return {link::kNack, Nack(code)};
}

}  // namespace

BoardModel::BoardModel(Scenario scenario) : scenario_(std::move(scenario)) {
    // Reads from scenario_, since the parameter has already been moved from. These values are
    // copied into the state because a restart may replace the ROM version while the scenario stays
    // as given.
    state_.romVersion = scenario_.romVersion;
    state_.modelName = scenario_.modelName;
    state_.targetId = scenario_.targetId;
    state_.tcpIpBlock = DefaultTcpIpBlock();
}

std::vector<Output> BoardModel::Receive(const QByteArray& bytes, uint32_t nowMs) {
    std::vector<Output> out;
    for (const char c : bytes) {
        // The assembler keeps a partial frame between calls, so a request may arrive split over
        // several calls, and one call may complete several requests.
        const auto result = assembler_.Feed(static_cast<uint8_t>(c));
        if (result == link::FrameAssembler::Result::None) {
            continue;
        }
        const QByteArray frame = assembler_.FrameBytes();
        const bool good = result == link::FrameAssembler::Result::Good;
        // Runs before the silence tests, so a trace also shows requests that get no answer.
        if (observer_) {
            observer_(frame, good);
        }
        if (good) {
            HandleFrame(frame, nowMs, out);
        } else {
            // The NACK must carry the id of the damaged frame. Such a frame does not count as a
            // request, so it is answered even while the scenario's first requests are being
            // ignored.
            lastId_ = static_cast<uint8_t>(frame[1]);
            if (!scenario_.silent) {
                Emit(link::kNack, Nack(kNackCommandSum), nowMs + scenario_.answerDelayMs, out);
            }
        }
    }
    return out;
}

std::vector<Output> BoardModel::FinishUpload(const UploadOutcome& outcome, uint32_t nowMs) {
    // The scenario can turn a good upload into "BR", and then no version is stored either. A good
    // upload without a version reports "OK" and leaves the pending version as it was.
    const bool good = outcome.good && !scenario_.resultBr;
    if (good && outcome.version) {
        state_.pendingVersion = scenario_.versionAfterUpdate.value_or(*outcome.version);
    }
    std::vector<Output> out;
    if (!scenario_.silent) {
        Emit(link::kResultText, good ? QByteArray("OK") : QByteArray("BR"),
             nowMs + kResultTextDelayMs, out);
    }
    return out;
}

bool BoardModel::PcJoined(uint32_t nowMs) const {
    // Takes precedence over neverJoined and needs no prepare request.
    if (scenario_.apUpAtStart) {
        return true;
    }
    if (scenario_.neverJoined || !state_.preparedAtMs) {
        return false;
    }
    // Unsigned subtraction gives the right elapsed time even when the 32-bit clock wraps in
    // between: prepared at 0xFFFFFF00 and asked at 0x100 makes 512 ms.
    return nowMs - *state_.preparedAtMs >= scenario_.joinDelayMs;
}

void BoardModel::HandleFrame(const QByteArray& frame, uint32_t nowMs, std::vector<Output>& out) {
    lastId_ = static_cast<uint8_t>(frame[1]);
    // Counted before the silence test, so with silentFirstRequests at 2 the third good request is
    // the first one handled. Ignored requests change nothing but this count and the last id.
    ++state_.requests;
    if (scenario_.silent || state_.requests <= scenario_.silentFirstRequests) {
        return;
    }
    const uint8_t cmd = static_cast<uint8_t>(frame[2]);
    const QByteArray data = frame.mid(4, static_cast<uint8_t>(frame[3]));
    uint32_t delay = scenario_.answerDelayMs;
    // The empty test must stand before the look at data[0].
    if (cmd != link::kCmdBoard || data.isEmpty() || !KnownSub(static_cast<uint8_t>(data[0]))) {
        Emit(link::kNack, Nack(kNackBadCommand), nowMs + delay, out);
        return;
    }
    const uint8_t sub = static_cast<uint8_t>(data[0]);
    if (!LengthFits(sub, data.size())) {
        Emit(link::kNack, Nack(kNackDataCount), nowMs + delay, out);
        return;
    }
    // A scripted NACK returns before Answer, so the refused request leaves modes, parameters and
    // the prepare time untouched.
    if (const std::optional<uint8_t> code = NackCodeFor(data)) {
        Emit(link::kNack, Nack(*code), nowMs + delay, out);
        return;
    }
    // Used up by the first mode request that gets this far, so a repeat is answered at the normal
    // pace. It replaces the usual delay and is not added to it.
    if (sub == link::kSubSetMode && scenario_.setModeAckDelayMs && !setModeDelayUsed_) {
        setModeDelayUsed_ = true;
        delay = *scenario_.setModeAckDelayMs;
    }
    // The state changes now, while the acknowledgement is only stamped with its later due time.
    const Reply reply = Answer(data, nowMs);
    Emit(reply.code, reply.data, nowMs + delay, out);
}

std::optional<uint8_t> BoardModel::NackCodeFor(const QByteArray& data) const {
    const uint8_t sub = static_cast<uint8_t>(data[0]);
    // An entry for the whole sub-command wins over one for a single parameter.
    if (const auto nack = scenario_.nackFor.find(sub); nack != scenario_.nackFor.end()) {
        return nack->second;
    }
    if (sub == link::kSubReadParam || sub == link::kSubWriteParam) {
        const auto nack = scenario_.nackForParam.find(static_cast<uint8_t>(data[1]));
        if (nack != scenario_.nackForParam.end()) {
            return nack->second;
        }
    }
    return std::nullopt;
}

// The acknowledgement for a request (echoed sub-command first), or a NACK when
// the request cannot be carried out.
BoardModel::Reply BoardModel::Answer(const QByteArray& data, uint32_t nowMs) {
    const uint8_t sub = static_cast<uint8_t>(data[0]);
    QByteArray ack(1, static_cast<char>(sub));
    switch (sub) {
        case link::kSubReadState:
            return AckReply(StateAnswer(nowMs));
        case link::kSubSetMode:
            // Low byte first: 03 00 stores 3. Only modeWord changes; the active mode follows at
            // the next restart.
            state_.modeWord = static_cast<uint16_t>(static_cast<uint8_t>(data[1]) |
                                                    static_cast<uint8_t>(data[2]) << 8);
            return AckReply(ack);
        case link::kSubReadParam:
            return AnswerParamRead(static_cast<uint8_t>(data[1]));
        case link::kSubWriteParam:
            return AnswerParamWrite(data);
        case link::kSubTargetId:
            ack.append(4, '\0');
            AppendLe(ack, state_.targetId, 2);
            return AckReply(ack);
        case link::kSubRestart:
            Restart();
            return AckReply(ack);
        case link::kSubPrepareOta:
            // A repeated prepare request starts the join delay afresh.
            state_.preparedAtMs = nowMs;
            return AckReply(ack);
        case link::kSubRomVersion:
            return AckReply(ack + state_.romVersion);
        case link::kSubModelName:
            return AckReply(ack + state_.modelName);
        default:
            return NackReply(kNackBadCommand);
    }
}

BoardModel::Reply BoardModel::AnswerParamRead(uint8_t param) const {
    QByteArray ack;
    ack.append(char(link::kSubReadParam));
    ack.append(static_cast<char>(param));
    switch (param) {
        case kParamSsid:
            return AckReply(ack + state_.ssid);
        case kParamPassword:
            return AckReply(ack + state_.password);
        case kParamTcpIp:
            return AckReply(ack +
                            QByteArray(reinterpret_cast<const char*>(state_.tcpIpBlock.data()),
                                       static_cast<int>(state_.tcpIpBlock.size())));
        case kParamApInfo:
            // Builds its own two-byte prefix, so the one prepared above is left out.
            return AckReply(ApInfoAnswer());
        default:
            return NackReply(kNackBadCommand);
    }
}

BoardModel::Reply BoardModel::AnswerParamWrite(const QByteArray& data) {
    const uint8_t param = static_cast<uint8_t>(data[1]);
    const QByteArray value = data.mid(2);
    switch (param) {
        case kParamSsid:
            state_.ssid = value;
            break;
        case kParamPassword:
            state_.password = value;
            break;
        case kParamTcpIp:
            // LengthFits only asks for a parameter number, so the exact size is tested here; the
            // copy below would otherwise overrun the fixed array or fill just part of it.
            if (value.size() != static_cast<int>(state_.tcpIpBlock.size())) {
                return NackReply(kNackDataCount);
            }
            std::copy(value.cbegin(), value.cend(), state_.tcpIpBlock.begin());
            break;
        default:
            return NackReply(kNackBadCommand);
    }
    // Echoes the sub-command and parameter number, not the written value.
    return AckReply(data.left(2));
}

// A restart starts the firmware again: it takes up the stored mode word, shuts
// its access point and, after a good upload, runs the new image.
void BoardModel::Restart() {
    ++state_.restarts;
    state_.activeMode = state_.modeWord;
    // From here PcJoined is false until the next prepare request, unless the scenario has the
    // access point up from the start.
    state_.preparedAtMs.reset();
    if (state_.pendingVersion) {
        state_.romVersion = *state_.pendingVersion;
        state_.pendingVersion.reset();
    }
}

// Sub-command 00: mode word (32 bits LE, of which the tool keeps 16), the joined
// flag in the third byte, then the OTA port (LE) and the OTA address with the
// first octet of its dotted form first.
QByteArray BoardModel::StateAnswer(uint32_t nowMs) const {
    QByteArray ack(1, char(link::kSubReadState));
    AppendLe(ack, state_.modeWord, 2);
    ack.append(PcJoined(nowMs) ? char(1) : char(0));
    ack.append(char(0));
    AppendLe(ack, scenario_.otaPort, 2);
    // High octet first, the reverse of AppendLe: 0x7F000001 goes out as 7F 00 00 01.
    for (int shift = 24; shift >= 0; shift -= 8) {
        ack.append(static_cast<char>((scenario_.apAddress >> shift) & 0xFF));
    }
    return ack;
}

// Parameter 0x71: address (LE, last octet first), port (LE), access point name.
QByteArray BoardModel::ApInfoAnswer() const {
    QByteArray ack;
    ack.append(char(link::kSubReadParam));
    ack.append(char(kParamApInfo));
    // The same address in the other order: 0x7F000001 goes out as 01 00 00 7F.
    AppendLe(ack, scenario_.apAddress, 4);
    AppendLe(ack, scenario_.otaPort, 2);
    return ack + scenario_.apName;
}

void BoardModel::Emit(uint8_t code, const QByteArray& data, uint32_t atMs,
                      std::vector<Output>& out) {
    // Raised before the comparison below, so badSumOnAnswer counts from 1 and 0 spoils nothing.
    // NACKs and upload results count as answers too.
    ++state_.answers;
    QByteArray frame = link::BuildFrame(lastId_, code, data);
    if (state_.answers == scenario_.badSumOnAnswer) {
        // SUM is the last byte but one, in front of the CR. Flipping all its bits is certain to
        // make it wrong while the frame keeps its shape.
        const int sum = frame.size() - 2;
        frame[sum] = static_cast<char>(frame[sum] ^ 0xFF);
    }
    // The garbage is put in front only after the SUM has been spoilt, because that index counts
    // from the start of the bare frame.
    out.push_back({atMs, scenario_.garbage + frame});
}

}  // namespace qvb::sim
