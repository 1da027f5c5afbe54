#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvb {

// Splits a text file's bytes into lines (CR, LF or CR LF end a line). The
// encoding comes from a byte-order mark; without one the file is in the
// system's code page.
QStringList SplitTextLines(const QByteArray& data);

// Reads a text file as lines, as SplitTextLines. Nothing when the file cannot
// be read or is above the size cap of ReadFileCapped.
std::optional<QStringList> ReadTextLines(const QString& path);

}  // namespace qvb
