#pragma once

#include <QFile>
#include <QString>

namespace qvb {

// The files that hold the passwords (the settings file) or a customer's
// records (the write history, the session logs) and their folders. On Linux
// a file this program creates is its owner's only (0600, folders 0700); on
// Windows it inherits the access of the folder it is made in, as every file
// there does, so both functions do what QFile and QDir do by themselves.

// Creates the folder and any missing parents; a folder made here is the
// owner's only. An existing one is left as it is.
bool MakePrivateFolder(const QString& path);

// QFile::open, creating a missing file as the owner's only.
bool OpenPrivateFile(QFile& file, QIODevice::OpenMode mode);

// Keeps a file as it is while held, for a reader in another process. On
// Windows an open handle that shares reading only: nothing can write to the
// file, rename another over it or delete it, and readers can still open it.
// On Linux nothing is held; the file's own folder, its owner's only, keeps
// others out.
class FileHold {
public:
    FileHold() = default;
    ~FileHold() { Release(); }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // False when the file cannot be opened that way (missing, or already
    // open for writing elsewhere).
    bool Take(const QString& path);
    void Release();

private:
    void* handle_ = nullptr;  // the Windows handle while held
};

}  // namespace qvb
