#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

namespace qvb::link {

// Decoders of the board's report frames into log lines. Each takes a whole
// frame (STX to CR) and reads only DATA bytes inside it, whatever the lengths
// written in the DATA claim.

// "UID2: " and the 8-byte UID, most significant byte first.
QString Uid2Line(std::span<const uint8_t> frame);
// LCD unit report (code 0x62) by its report type.
QStringList LcdReportLines(std::span<const uint8_t> frame);
// Tag report by tag type (code 0x6C).
QStringList TagTypeReportLines(std::span<const uint8_t> frame);

}  // namespace qvb::link
