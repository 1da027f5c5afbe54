#pragma once

#include <QByteArray>
#include <QString>

namespace qvb {

// Files the program reads whole (the settings file, a partition table) are
// refused above this size: far above any real one, and small enough that
// reading never exhausts memory.
inline constexpr qint64 kMaxReadFileBytes = 64LL * 1024 * 1024;

struct CappedRead {
    // NotAFile: something else at the path (a device such as /dev/zero, a
    // FIFO, a folder), which is never opened: it could be endless or block.
    enum class Status { Ok, Missing, Unreadable, TooLarge, NotAFile };
    Status status = Status::Missing;
    QByteArray bytes;
};

// Reads the whole file when it is a regular file (a link to one counts) no
// larger than kMaxReadFileBytes; a larger one is not read at all.
CappedRead ReadFileCapped(const QString& path);

// The user's message for a file above the cap; the file is left as it is.
QString FileTooLargeText(const QString& path);

}  // namespace qvb
