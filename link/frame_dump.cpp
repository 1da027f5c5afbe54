/*
 * Turns frames into hex text, cutting the dump short after the sub-command bytes when the frame
 * carries the password. The test looks at the whole frame, even when the dump starts later.
 */
#include "link/frame_dump.h"

#include "core/byte_text.h"
#include "link/frame.h"

namespace qvb::link {

namespace {

// STX, ID, CMD, LEN and the two sub-command bytes: what stays visible.
constexpr int kVisibleBytes = 6;
constexpr int kLenOffset = 3;
constexpr int kSubCommandPairLength = 2;
const QString kRedacted = QStringLiteral("redacted ");

bool IsPasswordPair(uint8_t sub, uint8_t param) {
    constexpr uint8_t kPasswordParam = 0x03;
    return param == kPasswordParam && (sub == kSubWriteParam || sub == kSubReadParam);
}

}  // namespace

bool CarriesSecret(const QByteArray& frame) {
    if (frame.size() < kVisibleBytes || static_cast<uint8_t>(frame[0]) != kStx) {
        return false;
    }
    const auto byte = [&frame](int i) { return static_cast<uint8_t>(frame[i]); };
    // A bare read request 03 03 has LEN 2 and is dumped in full.
    return byte(kLenOffset) > kSubCommandPairLength && IsPasswordPair(byte(4), byte(5));
}

QString FrameDump(const QByteArray& frame, int from) {
    if (!CarriesSecret(frame)) {
        return HexDump(frame.mid(from));
    }
    // With from at 7 the length would be -1, which mid takes as everything to the end; max makes
    // it 0.
    QString text = HexDump(frame.mid(from, std::max(0, kVisibleBytes - from)));
    if (from < kVisibleBytes) {
        text += kRedacted;
    }
    return text;
}

}  // namespace qvb::link
