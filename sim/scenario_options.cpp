/*
 * Turns command-line flags into a Scenario. One table describes the flags to the parser; after
 * parsing, ScenarioFromOptions lays the given values over a copy of the caller's defaults, with
 * one helper for each kind of value. A flag that was not given leaves its default alone. The
 * helpers share one convention: they return false with *error set on the first malformed value,
 * and the half-filled copy is then discarded, so the caller never sees a partly applied scenario.
 */
#include "sim/scenario_options.h"

namespace qvb::sim {
namespace {

struct Flag {
    const char* name;
    const char* valueName;  // nullptr for a switch
    const char* help;
};

// The names here are looked up again as plain strings by the reading functions below, so a renamed
// flag has to change in both places. The defaults quoted in the help are text only and must be
// kept in step with Scenario and LinkKnobs by hand.
constexpr Flag kFlags[] = {
    {"rom-version", "TEXT", "ROM version at power-on (default 1040QVB00)."},
    {"model-name", "TEXT", "Model name (default PL7-MX-RT01)."},
    {"target-id", "HEX", "Target ID (default 1234)."},
    {"silent", nullptr, "Never answer on the link."},
    {"silent-first", "N", "Ignore the first N requests."},
    {"nack", "SUB:CODE", "Answer sub-command SUB with NACK CODE (hex, repeatable)."},
    {"nack-param", "PARAM:CODE",
     "Answer reads and writes of parameter PARAM with NACK CODE (hex, repeatable)."},
    {"answer-delay", "MS", "Delay of every answer."},
    {"set-mode-ack-after", "MS", "Acknowledge the first set-mode request only after MS."},
    {"never-joined", nullptr, "The PC never joins the access point."},
    {"join-delay", "MS", "Time from the prepare request until the PC counts as joined."},
    {"ap-up", nullptr, "Access point up and PC joined from power-on."},
    {"result-br", nullptr, "Report \"BR\" after every upload."},
    {"no-connect-back", nullptr, "Never connect back to the uploader (a PC firewall)."},
    {"version-after", "TEXT", "ROM version reported after a good update."},
    {"garbage", "HEX", "Bytes sent before every answer frame."},
    {"bad-sum-on-answer", "K", "Corrupt the SUM of the K-th answer frame."},
    {"drop-upload-at", "BYTES", "Drop the OTA connection after BYTES received."},
    {"corrupt-upload-at", "BYTES", "Flip the received byte at offset BYTES."},
    {"stall-upload-at", "BYTES", "Stop taking OTA data after BYTES received."},
    {"ota-password", "TEXT", "OTA password (empty: no authentication)."},
    {"auth", "SCHEME", "classic, newer or newer-md5."},
    {"ap-name", "TEXT", "Name of the access point."},
    {"ap-address", "ADDRESS", "OTA address the board reports (loopback only)."},
    {"ota-port", "PORT", "OTA port the board reports and listens on."},
    {"link-down", "WHEN",
     "Cut the serial link: request:N (once the N-th good request is taken), upload or verdict."},
    {"link-down-for", "MS", "Plug the cut link back in after MS (default: never)."},
    {"reconnect-after", "N",
     "TCP client link: connect anew after answering the N-th good request, leaving the old "
     "connection open and unread (a half-open socket)."},
    {"link-model", nullptr,
     "Pace OTA answers and the transfer by a model of the Wi-Fi link and the flash "
     "(any --link-*/--flash-* knob also turns it on; defaults in sim/README.md)."},
    {"link-rtt-ms", "MS", "Link model: round-trip time (default 10)."},
    {"link-rate-kbps", "N", "Link model: PC-to-board rate in kbit/s (default 10000)."},
    {"flash-rate-kbps", "N", "Link model: the board's flash write rate in kbit/s (default 2000)."},
    {"link-window", "BYTES", "Link model: the board's TCP receive window (default 5744)."},
};

// Reads a decimal flag whose bounds are both inclusive. Text that is empty, has trailing
// characters or overflows 64 bits fails the conversion, and *value is written only on success.
// Callers choose bounds that fit the target field, which is what makes their narrowing casts
// lossless.
bool ReadInt(const QCommandLineParser& p, const char* name, int64_t min, int64_t max,
             int64_t* value, QString* error) {
    const QString text = p.value(QLatin1String(name));
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < min || v > max) {
        *error = QStringLiteral("--%1: bad value '%2'").arg(QLatin1String(name), text);
        return false;
    }
    *value = v;
    return true;
}

// "KEY:CODE" pairs in hex, each a byte, for the option named.
bool ReadNacks(const char* option, const QStringList& values, std::map<uint8_t, uint8_t>& nacks,
               QString* error) {
    for (const QString& v : values) {
        const QStringList parts = v.split(QLatin1Char(':'));
        bool okSub = false;
        bool okCode = false;
        // value() gives an empty string for a missing part, so "0B" without a colon fails the
        // conversion instead of reading past the list. The size check catches the opposite case,
        // such as "0B:51:00".
        const uint sub = parts.value(0).toUInt(&okSub, 16);
        const uint code = parts.value(1).toUInt(&okCode, 16);
        if (parts.size() != 2 || !okSub || !okCode || sub > 0xFF || code > 0xFF) {
            *error = QStringLiteral("--%1: bad value '%2' (want two hex bytes, KEY:CODE)")
                         .arg(QLatin1String(option), v);
            return false;
        }
        // "0B:51" stores 0x51 under key 0x0B. A repeated key overwrites, so the last pair wins,
        // also over an entry from the defaults.
        nacks[static_cast<uint8_t>(sub)] = static_cast<uint8_t>(code);
    }
    return true;
}

// The match is exact and case-sensitive; the three spellings are the ones listed in the help of
// --auth.
bool ReadAuth(const QString& text, Scenario& s, QString* error) {
    if (text == QLatin1String("classic")) {
        s.authScheme = ota::AuthScheme::Classic;
    } else if (text == QLatin1String("newer")) {
        s.authScheme = ota::AuthScheme::Newer;
    } else if (text == QLatin1String("newer-md5")) {
        s.authScheme = ota::AuthScheme::NewerMd5Hash;
    } else {
        *error = QStringLiteral("--auth: unknown scheme '%1'").arg(text);
        return false;
    }
    return true;
}

bool ReadLinkDown(const QString& text, Scenario& s, QString* error) {
    bool ok = true;
    if (text == QLatin1String("upload")) {
        s.linkDownAt = LinkDownAt::Upload;
    } else if (text == QLatin1String("verdict")) {
        s.linkDownAt = LinkDownAt::Verdict;
    } else if (text.startsWith(QLatin1String("request:"))) {
        s.linkDownAt = LinkDownAt::Request;
        // 8 is the length of "request:", so "request:3" leaves "3". Requests are counted from 1,
        // hence the check that refuses 0 and negative numbers.
        s.linkDownAtRequest = text.mid(8).toInt(&ok);
        ok = ok && s.linkDownAtRequest > 0;
    } else {
        ok = false;
    }
    if (!ok) {
        *error = QStringLiteral("--link-down: bad value '%1' (want request:N, upload or verdict)")
                     .arg(text);
    }
    return ok;
}

// Only 127.x.x.x is taken: whatever the board reports is where the uploader sends.
bool ReadAddress(const QString& text, Scenario& s, QString* error) {
    const QStringList octets = text.split(QLatin1Char('.'));
    uint32_t address = 0;
    bool ok = octets.size() == 4;
    for (const QString& octet : octets) {
        bool digits = false;
        const uint v = octet.toUInt(&digits, 10);
        // Once false, ok stays false, so the loop may run on over bad octets without the result
        // being used.
        ok = ok && digits && v <= 0xFF;
        address = address << 8 | (v & 0xFF);
    }
    if (!ok || address >> 24 != 127) {
        *error = QStringLiteral("--ap-address: '%1' is not an IPv4 loopback address").arg(text);
        return false;
    }
    s.apAddress = address;
    return true;
}

// Reads the numeric flags; false on the first malformed one.
bool ReadNumbers(const QCommandLineParser& p, Scenario& s, QString* error) {
    int64_t v = 0;
    auto has = [&](const char* name) { return p.isSet(QLatin1String(name)); };
    // One day in milliseconds, 86,400,000. This fits uint32_t and also stays far below 2^31, which
    // matters because SimSession::Schedule takes the distance to a due time as a signed 32-bit
    // number.
    constexpr int64_t kDay = 24LL * 3600 * 1000;
    if (has("silent-first")) {
        if (!ReadInt(p, "silent-first", 0, INT32_MAX, &v, error))
            return false;
        s.silentFirstRequests = static_cast<int>(v);
    }
    if (has("answer-delay")) {
        if (!ReadInt(p, "answer-delay", 0, kDay, &v, error))
            return false;
        s.answerDelayMs = static_cast<uint32_t>(v);
    }
    // The field is optional, so a given 0 is not the same as leaving the flag out.
    if (has("set-mode-ack-after")) {
        if (!ReadInt(p, "set-mode-ack-after", 0, kDay, &v, error))
            return false;
        s.setModeAckDelayMs = static_cast<uint32_t>(v);
    }
    if (has("join-delay")) {
        if (!ReadInt(p, "join-delay", 0, kDay, &v, error))
            return false;
        s.joinDelayMs = static_cast<uint32_t>(v);
    }
    // The minimum is 1 because answers are counted from 1 and the field uses 0 for "none".
    if (has("bad-sum-on-answer")) {
        if (!ReadInt(p, "bad-sum-on-answer", 1, INT32_MAX, &v, error))
            return false;
        s.badSumOnAnswer = static_cast<int>(v);
    }
    // For the three upload offsets 0 is a legal position, so "not set" is expressed by an empty
    // optional and not by a special number.
    if (has("drop-upload-at")) {
        if (!ReadInt(p, "drop-upload-at", 0, INT64_MAX, &v, error))
            return false;
        s.dropUploadAtByte = v;
    }
    if (has("stall-upload-at")) {
        if (!ReadInt(p, "stall-upload-at", 0, INT64_MAX, &v, error))
            return false;
        s.stallUploadAtByte = v;
    }
    if (has("corrupt-upload-at")) {
        if (!ReadInt(p, "corrupt-upload-at", 0, INT64_MAX, &v, error))
            return false;
        s.corruptUploadAtByte = v;
    }
    // Sets only how long the outage lasts; the moment it begins comes from --link-down.
    if (has("link-down-for")) {
        if (!ReadInt(p, "link-down-for", 0, kDay, &v, error))
            return false;
        s.linkDownForMs = static_cast<uint32_t>(v);
    }
    // Counted from 1 like the answers above, as 0 in the field means never.
    if (has("reconnect-after")) {
        if (!ReadInt(p, "reconnect-after", 1, INT32_MAX, &v, error))
            return false;
        s.reconnectAfterRequest = static_cast<int>(v);
    }
    // Port 0 is refused: it would let the system pick a port when binding, while the board would
    // report 0 to the uploader.
    if (has("ota-port")) {
        if (!ReadInt(p, "ota-port", 1, 0xFFFF, &v, error))
            return false;
        s.otaPort = static_cast<uint16_t>(v);
    }
    return true;
}

// The link model's knobs; any of them turns the model on.
bool ReadLinkModel(const QCommandLineParser& p, Scenario& s, QString* error) {
    struct Knob {
        const char* name;
        int64_t min;
        int64_t max;
        // A pointer to member lets one loop fill whichever field the table row names.
        int64_t LinkKnobs::*field;
        int64_t scale;  // to the field's unit
    };
    // Bounds apply to the number as typed, before scaling: --link-rtt-ms 10 passes the 0 to 10,000
    // check and is stored as 10 * 1000 = 10,000 microseconds. Rates start at 1, so no flag can set
    // a rate of zero.
    static constexpr Knob kKnobs[] = {
        {"link-rtt-ms", 0, 10'000, &LinkKnobs::rttUs, 1000},
        {"link-rate-kbps", 1, 10'000'000, &LinkKnobs::linkRateKbps, 1},
        {"flash-rate-kbps", 1, 10'000'000, &LinkKnobs::flashRateKbps, 1},
        {"link-window", 536, 1 << 30, &LinkKnobs::windowBytes, 1},
    };
    // Starts from the model already in the defaults, if there is one, so that a single knob
    // changes just that value and the others keep theirs.
    LinkKnobs knobs = s.linkModel.value_or(LinkKnobs{});
    bool on = s.linkModel.has_value() || p.isSet(QStringLiteral("link-model"));
    for (const Knob& k : kKnobs) {
        if (!p.isSet(QLatin1String(k.name))) {
            continue;
        }
        int64_t v = 0;
        if (!ReadInt(p, k.name, k.min, k.max, &v, error)) {
            return false;
        }
        knobs.*k.field = v * k.scale;
        on = true;
    }
    // With no knob, no --link-model and no model in the defaults, the optional stays empty, which
    // means plain loopback speed.
    if (on) {
        s.linkModel = knobs;
    }
    return true;
}

}  // namespace

// Has to run before the parser processes the arguments, or the flags would be rejected as unknown.
void AddScenarioOptions(QCommandLineParser& parser) {
    for (const Flag& f : kFlags) {
        // An option built without a value name is a switch to Qt and takes no argument, so the two
        // cases need different constructors.
        if (f.valueName) {
            parser.addOption(QCommandLineOption(QLatin1String(f.name), QLatin1String(f.help),
                                                QLatin1String(f.valueName)));
        } else {
            parser.addOption(QCommandLineOption(QLatin1String(f.name), QLatin1String(f.help)));
        }
    }
}

// Takes the defaults by value and edits that copy, returning it only when every check has passed.
std::optional<Scenario> ScenarioFromOptions(const QCommandLineParser& p, Scenario s,
                                            QString* error) {
    auto has = [&](const char* name) { return p.isSet(QLatin1String(name)); };
    auto text = [&](const char* name) { return p.value(QLatin1String(name)); };
    // Switches are combined with "or": a flag can turn a fault on, but cannot turn off one that
    // the defaults already carry.
    s.silent = s.silent || has("silent");
    s.neverJoined = s.neverJoined || has("never-joined");
    s.apUpAtStart = s.apUpAtStart || has("ap-up");
    s.resultBr = s.resultBr || has("result-br");
    s.noConnectBack = s.noConnectBack || has("no-connect-back");
    // Short-circuiting stops at the first failure, so *error describes that one and is not
    // overwritten by a later check.
    if (!ReadNumbers(p, s, error) || !ReadLinkModel(p, s, error) ||
        !ReadNacks("nack", p.values(QStringLiteral("nack")), s.nackFor, error) ||
        !ReadNacks("nack-param", p.values(QStringLiteral("nack-param")), s.nackForParam, error)) {
        return std::nullopt;
    }
    if (has("auth") && !ReadAuth(text("auth"), s, error)) {
        return std::nullopt;
    }
    if (has("link-down") && !ReadLinkDown(text("link-down"), s, error)) {
        return std::nullopt;
    }
    if (has("ap-address") && !ReadAddress(text("ap-address"), s, error)) {
        return std::nullopt;
    }
    if (has("rom-version")) {
        s.romVersion = text("rom-version").toLatin1();
    }
    if (has("model-name")) {
        s.modelName = text("model-name").toLatin1();
    }
    if (has("target-id")) {
        bool ok = false;
        // Read as hex without needing a prefix: "1234" gives 0x1234, the same as the default in
        // Scenario.
        const uint id = text("target-id").toUInt(&ok, 16);
        if (!ok || id > 0xFFFF) {
            *error =
                QStringLiteral("--target-id: bad value '%1' (want hex)").arg(text("target-id"));
            return std::nullopt;
        }
        s.targetId = static_cast<uint16_t>(id);
    }
    if (has("garbage")) {
        // Spaces between the digits do no harm: "0D 0A" gives the two bytes 0x0D and 0x0A.
        s.garbage = QByteArray::fromHex(text("garbage").toLatin1());
    }
    if (has("version-after")) {
        s.versionAfterUpdate = text("version-after").toLatin1();
    }
    if (has("ota-password")) {
        // Encoded as UTF-8, unlike the Latin-1 names and versions around it, so a password with
        // non-ASCII characters yields different bytes here than it would there.
        s.otaPassword = text("ota-password").toUtf8();
    }
    if (has("ap-name")) {
        s.apName = text("ap-name").toLatin1();
    }
    return s;
}

}  // namespace qvb::sim
