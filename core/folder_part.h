#pragma once

#include <QString>

namespace qvb {

// The folder of a path: the path without its last component and without the
// separator before it, except that a root ("/", "C:\") keeps its separator.
// Empty when the path names no folder. Both separators count on Windows;
// the result uses '/', which every Qt file API accepts.
QString FolderPart(const QString& path);

}  // namespace qvb
