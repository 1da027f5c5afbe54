#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

#include "espota/options.h"

namespace qvb::espota {

// The board's application update partition: the 1.6 MB images these boards
// run need the partition layout with the largest OTA slots (0x1E0000 each).
inline constexpr int64_t kAppPartitionBytes = 0x1E0000;

struct ImageRefusal {
    QString why;  // one line for the log
};

// The whole image, read before anything goes to the board, so that a file
// that cannot be sent is refused without the board ever being invited.
// An application image larger than the update partition would only be
// refused by the board after the invitation (it never connects back).
std::variant<QByteArray, ImageRefusal> ReadImage(const QString& path, ImageKind kind);

}  // namespace qvb::espota
