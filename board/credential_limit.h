#pragma once

#include <QByteArray>
#include <QString>

namespace qvb {

// A parameter frame is built in 256 bytes: after STX, ID, command, LEN, the
// two parameter bytes and before ETX, SUM, CR there is room for 247 bytes of
// SSID or password text.
inline constexpr int kMaxCredentialBytes = 247;

// The text as the board receives it: in the system's code page, no terminator.
QByteArray ToSystemCodePage(const QString& text);

// The length of the text as the board receives it.
inline qsizetype SystemCodePageLength(const QString& text) {
    return ToSystemCodePage(text).size();
}

// True when the text fits into one parameter frame.
inline bool FitsInParameterFrame(const QString& text) {
    return SystemCodePageLength(text) <= kMaxCredentialBytes;
}

}  // namespace qvb
