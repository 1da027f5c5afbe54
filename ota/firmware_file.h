#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

#include "core/private_files.h"

class QTemporaryDir;

namespace qvb {

// The folder under which "UOf.bin" is kept during a write: the settings
// folder (Settings::firmwareFolderMode 1), or the user's roaming
// application-data folder followed by "vornex" and the program's name
// without its extension.
QString FirmwareFolder(int firmwareFolderMode, const QString& programPath,
                       const QString& settingsFolder);

// Where the image goes in folder: "UOf.bin".
QString FirmwareFilePath(const QString& folder);

// The roaming application-data folder of the user (per platform).
QString RoamingAppDataFolder();

// What could not be written when the image was saved.
struct ImageSaveFailure {
    QString path;    // the file or folder that could not be made
    QString folder;  // the folder the technician checks (FirmwareFolder)
    QString reason;  // the system's words for it, empty when it gave none
};

// A write's own folder in FirmwareFolder is named "UOf-" and six letters or
// digits; one that a killed run left is removed at a later write once it is
// this old. A younger one may belong to a write still running in another
// updater that shares the application-data folder.
inline constexpr qint64 kLeftoverImageFolderAgeSecs = 60 * 60;

// The image of one write, in a new folder made for it alone, which only this
// user may enter, so that nothing can put another image in its place between
// the check (FirmwareFileMatches) and the uploader's read. While held it is
// also kept from being written, renamed over or deleted (FileHold). The
// folder goes when the object does, or at Remove.
class WriteImage {
public:
    WriteImage();
    ~WriteImage();
    WriteImage(const WriteImage&) = delete;
    WriteImage& operator=(const WriteImage&) = delete;

    // Writes the image resource to "UOf.bin" in a new folder in
    // firmwareFolder (made with its parents when missing) and holds it.
    // What earlier writes that ended abruptly left there goes: "UOf.bin"
    // itself (as older versions wrote it there) and this user's write folders
    // older than kLeftoverImageFolderAgeSecs at now; links are removed as
    // links, never followed, and anything else is left alone. False when
    // the image could not be written whole: Failure() says where and why,
    // and nothing of it is left behind.
    bool Save(const QString& resourcePath, const QString& firmwareFolder,
              const QDateTime& now = QDateTime::currentDateTime());

    // The saved file, empty before Save succeeded and after Remove.
    QString Path() const;
    const ImageSaveFailure& Failure() const { return failure_; }

    // Lets go of the file and removes its folder.
    void Remove();

private:
    // Writes the image to failure_.path; false, with the reason noted, when
    // it could not be written whole.
    bool WriteFile(const QString& resourcePath);

    std::unique_ptr<QTemporaryDir> folder_;
    FileHold hold_;
    ImageSaveFailure failure_;
};

// True when the file at path holds exactly the image resource (SHA-256): the
// uploader is handed only the image this program carries, not one swapped
// in after it was written.
bool FirmwareFileMatches(const QString& path, const QString& resourcePath);

}  // namespace qvb
