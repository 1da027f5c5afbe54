#pragma once

#include <QByteArray>
#include <QString>

namespace qvb::link {

// True when the frame (or the part of it received so far) carries the board's
// Wi-Fi password: a write of parameter 3 (04 03 ...) or the answer to its read
// (03 03 ...), with bytes beyond the two sub-command bytes.
bool CarriesSecret(const QByteArray& frame);

// The hex dump every trace of frames uses (log pane, RX trace, console
// mirrors, message boxes): two upper-case digits and a space per byte, except
// that a frame carrying a secret shows its header, length and sub-command
// bytes followed by "redacted". from skips the dump of the first bytes, for a
// frame whose start was already traced; the secret frame's "redacted" is then
// shown only when the skipped part did not reach it.
QString FrameDump(const QByteArray& frame, int from = 0);

}  // namespace qvb::link
