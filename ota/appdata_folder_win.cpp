/*
 * Asks the Windows shell for the roaming folder, giving an empty string on failure.
 */
#include <shlobj.h>
#include <windows.h>

#include <QDir>

#include "ota/firmware_file.h"

namespace qvb {

QString RoamingAppDataFolder() {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) {
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    }
    // Freed on both paths; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace qvb
