#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qvb {

// Each byte as two upper-case hex digits followed by one space ("02 00 45 ").
QString HexDump(const QByteArray& bytes);
// One byte as two upper-case hex digits.
QString HexByte(uint8_t byte);
// Bytes from the board: each byte becomes the character with that code.
QString BytesToText(const QByteArray& bytes);
// An address whose most significant byte is the first octet: "192.168.4.1".
QString DottedAddress(uint32_t address);

}  // namespace qvb
