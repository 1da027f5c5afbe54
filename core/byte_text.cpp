/*
 * Formats raw bytes and addresses as text.
 */
#include "core/byte_text.h"

namespace qvb {

QString HexByte(uint8_t byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString HexDump(const QByteArray& bytes) {
    QString text;
    // Two digits and a space per byte.
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        text += HexByte(static_cast<uint8_t>(c));
        text += QLatin1Char(' ');
    }
    return text;
}

QString BytesToText(const QByteArray& bytes) {
    // Latin-1 maps every byte to the code point of equal value, so none is rejected.
    return QString::fromLatin1(bytes);
}

QString DottedAddress(uint32_t a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

}  // namespace qvb
