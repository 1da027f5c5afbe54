#pragma once

#include <QFile>
#include <QString>

namespace qvb::test {

// Whether this user can create a file in folder, tried rather than read from
// its permissions: root writes into a read-only folder, and on Windows the
// read-only mark of a folder does not keep files out.
inline bool CanCreateFileIn(const QString& folder) {
    QFile probe(folder + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    probe.remove();
    return true;
}

}  // namespace qvb::test
