/*
 * Maps an index to a key name, then scans the compiled-in entries for that key's text.
 */
#include "dialogs/version_string.h"

#include "dialogs/version_texts.h"

#include <array>

namespace qvb {

QString VersionKeyName(int index) {
    static constexpr std::array<const char*, 8> kKeys = {
        "CompanyName",    "FileDescription",  "FileVersion",    "InternalName",
        "LegalCopyright", "OriginalFilename", "ProductVersion", "ProductName"};
    // Tested before indexing, so a negative index or one above 7 never reaches the array.
    const bool known = index >= 0 && index < static_cast<int>(kKeys.size());
    return QString::fromLatin1(known ? kKeys[index] : "ProductVersion");
}

QString ReadVersionString(int index) {
    const QString key = VersionKeyName(index);
    for (const auto& entry : version_texts::kEntries) {
        // The first entry with a matching key wins.
        if (key == QLatin1String(entry.key)) {
            return QString::fromUtf8(entry.value);
        }
    }
    return QString();
}

}  // namespace qvb
