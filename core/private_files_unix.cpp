#include <QDir>
#include <QFileInfo>

#include "core/private_files.h"

namespace qvb {

namespace {
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool MakePrivateFolder(const QString& path) {
    if (QFileInfo::exists(path)) {
        return QFileInfo(path).isDir();
    }
    // The folder itself is made with its access, so it is never open to
    // others even for a moment; its parents are ordinary folders.
    const QString parent = QFileInfo(path).absolutePath();
    return QDir().mkpath(parent) && QDir().mkdir(path, kOwnerOnly | QFileDevice::ExeOwner);
}

bool OpenPrivateFile(QFile& file, QIODevice::OpenMode mode) {
    return file.open(mode, kOwnerOnly);
}

bool FileHold::Take(const QString& path) {
    Release();
    return QFileInfo(path).isFile();
}

void FileHold::Release() {
    handle_ = nullptr;
}

}  // namespace qvb
