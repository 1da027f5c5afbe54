/*
 * Turns partition-table lines into a SPIFFS offset: each line is split into fields, matched on its
 * subtype, and its offset text converted to a number. Malformed numbers become 0 instead of an
 * error, so a matching line with an unreadable offset still yields a result.
 */
#include "dialogs/partition_table.h"

#include "dialogs/field_splitter.h"

#include <algorithm>

namespace qvb {

namespace {
constexpr qsizetype kMinFields = 5;
constexpr qsizetype kSubtypeField = 2;
constexpr qsizetype kOffsetField = 3;

bool IsDigit(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return true;
    }
    return base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}

// QString's own conversion also takes signs, blanks and a second prefix; a
// partition table field is digits only.
bool AllDigits(QStringView text, int base) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [base](QChar c) { return IsDigit(c, base); });
}

uint32_t ParseDigits(QStringView digits, int base) {
    bool ok = false;
    // toUInt clears ok when the value exceeds 32 bits, so hexadecimal 100000000 gives 0.
    const uint value = AllDigits(digits, base) ? digits.toUInt(&ok, base) : 0;
    return ok ? value : 0;
}
}  // namespace

uint32_t ParsePartitionNumber(QStringView field) {
    // The prefix is cut off before the digit check: "0x10000" parses "10000" in base 16 and gives
    // 65536, while a bare "0x" gives 0.
    if (field.startsWith(u"0x", Qt::CaseInsensitive)) {
        return ParseDigits(field.mid(2), 16);
    }
    if (field.startsWith(u'$')) {
        return ParseDigits(field.mid(1), 16);
    }
    return ParseDigits(field, 10);
}

std::optional<uint32_t> FindSpiffsOffset(const QStringList& lines) {
    std::optional<uint32_t> offset;
    for (const QString& line : lines) {
        const QStringList fields = SplitDelimitedFields(line);
        if (fields.size() >= kMinFields &&
            fields[kSubtypeField].compare(u"spiffs", Qt::CaseInsensitive) == 0) {
            offset = ParsePartitionNumber(fields[kOffsetField]);
        }
    }
    return offset;
}

}  // namespace qvb
