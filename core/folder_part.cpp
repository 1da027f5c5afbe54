/*
 * Cuts a path down to its folder.
 */
#include "core/folder_part.h"

#include <QDir>

namespace qvb {

QString FolderPart(const QString& path) {
    const QString p = QDir::fromNativeSeparators(path);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0) {
        return QString();
    }
    // "C:/a.bin" has ':' before the slash and gives "C:/"; "C:/x/a.bin" gives "C:/x".
    const bool isRoot = slash == 0 || p.at(slash - 1) == u'/' || p.at(slash - 1) == u':';
    return p.left(isRoot ? slash + 1 : slash);
}

}  // namespace qvb
