#pragma once

#include <QString>

namespace qvb {

// False when the path, in the system's ANSI code page, has a byte above 0x80.
bool IsAsciiPath(const QString& path);

}  // namespace qvb
