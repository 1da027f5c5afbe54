#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qvb {

// Reads a text file as lines (CR, LF or CR LF end a line). The encoding comes
// from a byte-order mark; without one the file is in the system's code page.
// Nothing when the file cannot be read.
std::optional<QStringList> ReadTextLines(const QString& path);

}  // namespace qvb
