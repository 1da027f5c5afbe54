#include "ota/firmware_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace qvb {

namespace {

const QString kImageFolderPrefix = QStringLiteral("UOf-");

bool IsImageFolderName(const QString& name) {
    static const QRegularExpression kName(QStringLiteral("^UOf-[A-Za-z0-9]{6}$"));
    return kName.match(name).hasMatch();
}

bool IsLink(const QFileInfo& entry) {
    return entry.isSymbolicLink() || entry.isJunction();
}

// A link is removed as a link; a folder's links inside it likewise
// (QDir::removeRecursively does not follow them).
void RemoveEntry(const QFileInfo& entry) {
    if (entry.isDir() && !IsLink(entry)) {
        QDir(entry.absoluteFilePath()).removeRecursively();
    } else {
        QFile::remove(entry.absoluteFilePath());
    }
}

// ours: a write folder made by the same user as ownFolder, other than it.
void RemoveLeftovers(const QString& firmwareFolder, const QDateTime& now,
                     const QFileInfo& ownFolder) {
    const QFileInfoList entries =
        QDir(firmwareFolder)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QDateTime oldest = now.addSecs(-kLeftoverImageFolderAgeSecs);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QStringLiteral("UOf.bin") && !entry.isDir()) {
            RemoveEntry(entry);
        } else if (IsImageFolderName(entry.fileName()) && entry != ownFolder &&
                   entry.ownerId() == ownFolder.ownerId() && entry.lastModified() < oldest) {
            RemoveEntry(entry);
        }
    }
}

}  // namespace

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

WriteImage::WriteImage() = default;

WriteImage::~WriteImage() {
    Remove();
}

bool WriteImage::Save(const QString& resourcePath, const QString& firmwareFolder,
                      const QDateTime& now) {
    Remove();
    const QString base = QFileInfo(firmwareFolder).absoluteFilePath();
    failure_ = {base, base, QString()};
    QDir().mkpath(base);  // when it fails, the folder's own creation below says why
    // Made new and exclusively, as the owner's only (0700 on Linux); on
    // Windows it inherits the access of the user's folder it is made in.
    folder_ = std::make_unique<QTemporaryDir>(base + QLatin1Char('/') + kImageFolderPrefix +
                                              QStringLiteral("XXXXXX"));
    if (!folder_->isValid()) {
        failure_.reason = folder_->errorString();
        folder_.reset();
        return false;
    }
    RemoveLeftovers(base, now, QFileInfo(folder_->path()));
    failure_.path = FirmwareFilePath(folder_->path());
    if (!WriteFile(resourcePath) || !hold_.Take(failure_.path)) {
        Remove();
        return false;
    }
    failure_ = {};
    return true;
}

bool WriteImage::WriteFile(const QString& resourcePath) {
    QFile image(resourcePath);
    QFile file(failure_.path);
    // Not flushed to the disk (QSaveFile): the file lives for one write, and
    // the flush held the event loop for 30 to 50 ms (scripts/bench).
    const bool written = image.open(QIODevice::ReadOnly) &&
                         OpenPrivateFile(file, QIODevice::WriteOnly | QIODevice::NewOnly) &&
                         file.write(image.readAll()) == image.size() && file.flush();
    if (!written) {
        failure_.reason =
            file.error() != QFileDevice::NoError ? file.errorString() : image.errorString();
    }
    return written;  // closed here, before the hold, which shares no writing
}

QString WriteImage::Path() const {
    return folder_ ? FirmwareFilePath(folder_->path()) : QString();
}

void WriteImage::Remove() {
    hold_.Release();
    folder_.reset();  // QTemporaryDir removes it with its contents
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
