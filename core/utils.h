#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace qvb {

// Raised by ComNameToNumber when the part after "COM" is not a decimal number.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "COM12" -> 12. Drops the first three characters and reads the rest as decimal.
int ComNameToNumber(const QString& name);
// 3 -> "COM3".
QString ComNumberToName(int n);

// False when the path, in the system's ANSI code page, has a byte above 0x80.
bool IsAsciiPath(const QString& path);

// Each byte as two upper-case hex digits followed by one space ("02 00 45 ").
QString HexDump(const QByteArray& bytes);
// One byte as two upper-case hex digits.
QString HexByte(uint8_t byte);
// Bytes from the board: each byte becomes the character with that code.
QString BytesToText(const QByteArray& bytes);
// An address whose most significant byte is the first octet: "192.168.4.1".
QString DottedAddress(uint32_t address);

// Asks the system timer for its finest period (Windows); nothing elsewhere.
void RaiseTimerResolution();

}  // namespace qvb
