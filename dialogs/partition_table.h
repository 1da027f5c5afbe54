#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace qvb {

// A number field of an ESP32 partition table: decimal, or hexadecimal after
// "0x" or "$". Anything else, including a size suffix such as "1M" or a
// value beyond 32 bits, reads as 0.
uint32_t ParsePartitionNumber(QStringView field);

// The SPIFFS offset of a partition table given as lines: the fourth field of
// the last line that has at least five fields and "spiffs" (any case) as its
// third. Nothing when no line matches.
std::optional<uint32_t> FindSpiffsOffset(const QStringList& lines);

}  // namespace qvb
