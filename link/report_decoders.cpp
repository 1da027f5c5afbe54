/*
 * Turns report frames from the board into log lines. Each public decoder first cuts out DATA with
 * DataOf, then reads it by fixed position or by the type in its first byte. The helpers see only
 * that span, so an overstated length shortens the output instead of reading outside the frame. No
 * state is kept between calls.
 */
#include "link/report_decoders.h"

#include <algorithm>

#include "core/byte_text.h"

namespace qvb::link {

namespace {

constexpr int kDataStart = 4;

// DATA of a frame: from index 4 up to (not including) the ETX at 4 + LEN,
// never past the bytes actually given.
std::span<const uint8_t> DataOf(std::span<const uint8_t> frame) {
    // This test keeps the read of LEN at index 3 in range and the subtraction below from wrapping.
    // LEN 20 in a 10-byte frame then gives min(20, 6) = 6 bytes.
    if (frame.size() <= static_cast<size_t>(kDataStart)) {
        return {};
    }
    const size_t len = frame[3];
    return frame.subspan(kDataStart, std::min(len, frame.size() - kDataStart));
}

// The separator follows the last byte too, so spaced lines end in a blank.
QString Hex(std::span<const uint8_t> bytes, const QString& separator) {
    QString text;
    for (uint8_t b : bytes) {
        text += HexByte(b) + separator;
    }
    return text;
}

// --- LCD unit clock --------------------------------------------------------

constexpr int kClockBytes = 7;  // seconds, minutes, hours, day, month, weekday, year

// tensMask removes bits above the tens digit: with mask 0x07, both 0x59 and 0xD9 give 9 + 10 * 5 =
// 59.
int Bcd(uint8_t b, uint8_t tensMask) {
    return (b & 0x0F) + 10 * ((b >> 4) & tensMask);
}

QString WeekdayName(uint8_t b) {
    static const char* const kNames[] = {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", ""};
    // Masking to three bits keeps the index within the eight entries.
    return QString::fromLatin1(kNames[b & 0x07]);
}

// Needs kClockBytes bytes, which the caller checks. Numbers are not zero-padded, so five past nine
// reads 9:5.
QString ClockLine(std::span<const uint8_t> clock) {
    const int seconds = Bcd(clock[0], 0x07);
    const int minutes = Bcd(clock[1], 0x07);
    const int hours = Bcd(clock[2], 0x03);
    const int day = Bcd(clock[3], 0x03);
    // The month's tens digit is a single bit: 0x12 gives 2 + 10 = 12.
    const int month = (clock[4] & 0x0F) + ((clock[4] & 0x10) ? 10 : 0);
    const int year = 2000 + Bcd(clock[6], 0x0F);
    return QStringLiteral("%1/%2/%3(%4) %5:%6:%7 ")
        .arg(year)
        .arg(month)
        .arg(day)
        .arg(WeekdayName(clock[5]))
        .arg(hours)
        .arg(minutes)
        .arg(seconds);
}

// --- tag type 8: length-prefixed sections -----------------------------------

// Reads one section at pos: its length byte, then that many bytes, cut at the
// end of DATA. Returns the position after the section.
size_t TakeSection(std::span<const uint8_t> data, size_t pos, std::span<const uint8_t>* bytes) {
    // The caller must make sure that pos lies inside data.
    const size_t len = data[pos];
    const size_t begin = pos + 1;
    const size_t end = std::min(begin + len, data.size());  // begin <= size: pos was inside
    *bytes = data.subspan(begin, end - begin);
    // Not cut to the data size: a position past the end tells SectionLines that no section
    // follows. With 6 bytes, pos 1 and length 9, four bytes are taken and 11 is returned.
    return begin + len;
}

QStringList SectionLines(std::span<const uint8_t> data) {
    static const char* const kLabels[] = {"UII  : ", "data : ", "TID  : "};
    QStringList lines;
    // Index 0 holds the tag type, so the first length byte is at 1.
    size_t pos = 1;
    for (int i = 0; i < 3; ++i) {
        std::span<const uint8_t> bytes;
        if (pos < data.size()) {
            pos = TakeSection(data, pos, &bytes);
        } else if (i > 0) {
            break;  // later sections are optional; the UII line is always written
        }
        lines << QString::fromLatin1(kLabels[i]) + Hex(bytes, QStringLiteral(" "));
    }
    return lines;
}

QString DebugLine(std::span<const uint8_t> data) {
    constexpr size_t kSpacedBytes = 5;
    // Skips the type byte. Of 8 DATA bytes, 7 remain: five are printed spaced and two run
    // together.
    const auto rest = data.size() > 1 ? data.subspan(1) : std::span<const uint8_t>{};
    const size_t spaced = std::min(kSpacedBytes, rest.size());
    return QStringLiteral("DEBG: ") + Hex(rest.first(spaced), QStringLiteral(" ")) +
           Hex(rest.subspan(spaced), QString());
}

}  // namespace

QString Uid2Line(std::span<const uint8_t> frame) {
    constexpr size_t kUidBytes = 8;
    const auto data = DataOf(frame);
    QString text = QStringLiteral("UID2: ");
    // The UID sits in DATA[1] to DATA[8] and is walked backwards. Missing bytes are left out
    // without a placeholder: 5 DATA bytes print indexes 4 down to 1.
    for (size_t i = kUidBytes; i >= 1; --i) {
        if (i < data.size()) {
            text += HexByte(data[i]);
        }
    }
    return text;
}

QStringList LcdReportLines(std::span<const uint8_t> frame) {
    const auto data = DataOf(frame);
    if (data.empty()) {
        return {};
    }
    switch (data[0]) {
        case 0:
            return {QStringLiteral("LCDB_RWLCDDATA受信")};
        case 1:
            return {QStringLiteral("LCDB_SWINFO受信")};
        case 2:
            return {QStringLiteral("LCDB_RWRTCDATA受信")};
        case 3: {
            QStringList lines;
            // A clock report that is too short loses its time line but still logs its receipt.
            if (data.size() >= 1 + kClockBytes) {
                lines << ClockLine(data.subspan(1, kClockBytes));
            }
            lines << QStringLiteral("LCDB_RDRTCDATA受信");
            return lines;
        }
        default:
            return {};
    }
}

QStringList TagTypeReportLines(std::span<const uint8_t> frame) {
    constexpr uint8_t kTypeSections = 8;
    const auto data = DataOf(frame);
    // Types below 8 produce no lines here; those above 8 get the raw debug line.
    if (data.empty() || data[0] < kTypeSections) {
        return {};
    }
    if (data[0] == kTypeSections) {
        return SectionLines(data);
    }
    return {DebugLine(data)};
}

}  // namespace qvb::link
