#include "ota/firmware_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qvb {

QString FirmwareFolder(int binPathMode, const QString& programPath, const QString& settingsFolder) {
    const QString program = QDir::fromNativeSeparators(programPath);
    if (binPathMode == 1) {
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
    // Written through a temporary file: a full disk leaves no half image
    // that a later run could send to a board.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    const QByteArray bytes = image.readAll();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return QString();
    }
    return path;
}

}  // namespace qvb
