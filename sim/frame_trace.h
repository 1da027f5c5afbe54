#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qvb::sim {

// One readable line per frame for the simulator's trace, e.g.
// "RX 01 set-mode 02 00 45 03 01 00 00 03 4E 0D": direction, the sub-command
// (or response code), a short name, then the frame in hex.
QString TraceRequest(const QByteArray& frame, bool good);
// Lines for bytes the board sends: noise before a frame gets a line of its own.
QStringList TraceOutput(const QByteArray& bytes);

}  // namespace qvb::sim
