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

}  // namespace qvb
