#include "dialogs/field_splitter.h"

namespace qvb {

namespace {
constexpr QChar kDelimiter = u',';
constexpr QChar kQuote = u'"';

bool IsBlank(QChar c) {
    return c.unicode() <= u' ';
}

qsizetype SkipBlanks(QStringView line, qsizetype pos) {
    while (pos < line.size() && IsBlank(line[pos])) {
        ++pos;
    }
    return pos;
}

// Reads the quoted field starting at pos (on the opening quote) and leaves pos
// after the closing quote. An unclosed quote runs to the end of the line.
QString TakeQuoted(QStringView line, qsizetype& pos) {
    QString field;
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c != kQuote) {
            field += c;
        } else if (pos < line.size() && line[pos] == kQuote) {
            field += kQuote;
            ++pos;
        } else {
            break;
        }
    }
    return field;
}

QString TakePlain(QStringView line, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != kDelimiter) {
        ++pos;
    }
    return line.mid(start, pos - start).toString();
}
}  // namespace

QStringList SplitDelimitedFields(QStringView line) {
    QStringList fields;
    qsizetype pos = SkipBlanks(line, 0);
    while (pos < line.size()) {
        fields << (line[pos] == kQuote ? TakeQuoted(line, pos) : TakePlain(line, pos));
        pos = SkipBlanks(line, pos);
        if (pos < line.size() && line[pos] == kDelimiter) {
            if (pos + 1 == line.size()) {
                fields << QString();
            }
            pos = SkipBlanks(line, pos + 1);
        }
    }
    return fields;
}

}  // namespace qvb
