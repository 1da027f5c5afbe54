#include <QDir>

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

}  // namespace qvb
