#include "ota/firmware_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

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
    // Removing a link removes the link, not its target; NewOnly (O_EXCL)
    // then refuses anything planted at the path meanwhile, a link included.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return QString();
    }
    const QByteArray bytes = image.readAll();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(path);  // a full disk leaves no half image behind
        return QString();
    }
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
