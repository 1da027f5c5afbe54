#include <QDir>

#include <windows.h>

#include "core/private_files.h"

namespace qvb {

// Access comes from the folder: a file or folder made here inherits its
// parent's access list, which is how the user's own folders are guarded.
bool MakePrivateFolder(const QString& path) {
    return QDir().mkpath(path);
}

bool OpenPrivateFile(QFile& file, QIODevice::OpenMode mode) {
    return file.open(mode);
}

bool FileHold::Take(const QString& path) {
    Release();
    // No FILE_SHARE_WRITE or FILE_SHARE_DELETE: while this handle is open,
    // an open for writing, a rename over the file and its deletion all fail
    // with a sharing violation.
    const HANDLE handle = CreateFileW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    handle_ = handle;
    return true;
}

void FileHold::Release() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
}

}  // namespace qvb
