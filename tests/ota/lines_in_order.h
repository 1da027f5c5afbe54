#pragma once

#include <QStringList>

namespace qvb::test {

// True when every line of expected appears in lines, in this order, with any
// other lines between them.
inline bool ContainsInOrder(const QStringList& lines, const QStringList& expected) {
    qsizetype from = 0;
    for (const QString& line : expected) {
        from = lines.indexOf(line, from);
        if (from < 0) {
            return false;
        }
        ++from;
    }
    return true;
}

}  // namespace qvb::test
