#pragma once

#include <QString>

namespace qvb {

// The folder that holds "UOf.bin" during a write: the settings folder
// (Settings::firmwareFolderMode 1), or the user's roaming application-data folder followed by
// "vornex" and the program's name without its extension.
QString FirmwareFolder(int firmwareFolderMode, const QString& programPath,
                       const QString& settingsFolder);

// Where the image goes in folder: "UOf.bin".
QString FirmwareFilePath(const QString& folder);

// The roaming application-data folder of the user (per platform).
QString RoamingAppDataFolder();

// Writes the image resource to folder/UOf.bin, creating the folder. Whatever
// is at that path (a leftover, a link to another file) is removed first and
// the file created new, so nothing is ever written through a link. Returns
// the file's path, or an empty text when the file could not be written whole
// (no partial file is left behind).
QString ExtractFirmware(const QString& resourcePath, const QString& folder);

// True when the file at path holds exactly the image resource (SHA-256): the
// uploader is handed only the image this program carries, not one swapped
// in after it was written.
bool FirmwareFileMatches(const QString& path, const QString& resourcePath);

}  // namespace qvb
