#pragma once

#include <QString>

namespace qvb {

// The key a version-text index stands for: 0 CompanyName, 1 FileDescription,
// 2 FileVersion, 3 InternalName, 4 LegalCopyright, 5 OriginalFilename,
// 7 ProductName, any other index ProductVersion.
QString VersionKeyName(int index);

// One of the program's version texts, compiled in from the build
// configuration; empty when the build defines no text for that key.
QString ReadVersionString(int index);

}  // namespace qvb
