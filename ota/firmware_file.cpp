#include "ota/firmware_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <optional>

namespace qvb {

QString FirmwareFolder(int firmwareFolderMode, const QString& programPath,
                       const QString& settingsFolder) {
    const QString program = QDir::fromNativeSeparators(programPath);
    if (firmwareFolderMode == 1) {
        return settingsFolder;
    }
    return RoamingAppDataFolder() + QStringLiteral("/vornex/") +
           QFileInfo(program).completeBaseName();
}

QString FirmwareFilePath(const QString& folder) {
    return folder + QStringLiteral("/UOf.bin");
}

QString ExtractFirmware(const QString& resourcePath, const QString& folder) {
    QFile image(resourcePath);
    if (!QDir().mkpath(folder) || !image.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QString path = FirmwareFilePath(folder);
    // Written under a new temporary name (created exclusively) and then
    // renamed: a full disk leaves no half image that a later run could send
    // to a board (the temporary goes with the failure), and a link planted at
    // the path is replaced, never written through. Not flushed to the disk, unlike QSaveFile: the
    // file lives for one write, and the flush held the event loop for 30 to 50 ms (scripts/bench's
    // longest event loop stall).
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        return QString();
    }
    const QByteArray bytes = image.readAll();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return QString();
    }
    QFile::remove(path);  // one left by a run that ended abruptly
    if (!file.rename(path)) {
        return QString();
    }
    file.setAutoRemove(false);
    return path;
}

namespace {

std::optional<QByteArray> Sha256Of(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return std::nullopt;
    }
    return hash.result();
}

}  // namespace

bool FirmwareFileMatches(const QString& path, const QString& resourcePath) {
    const auto file = Sha256Of(path);
    return file && file == Sha256Of(resourcePath);
}

}  // namespace qvb
