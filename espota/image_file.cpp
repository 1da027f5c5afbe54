/*
 * Loads an image from disk into memory, or gives back a one-line reason why it cannot be sent. The
 * checks go from the path to the content: existence, kind of entry, opening, reading, emptiness
 * and, for application images, size. Callers tell the outcomes apart by which alternative the
 * variant holds.
 */
#include "espota/image_file.h"

#include <QFile>
#include <QFileInfo>

namespace qvb::espota {

std::variant<QByteArray, ImageRefusal> ReadImage(const QString& path, ImageKind kind) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return ImageRefusal{QStringLiteral("Image file %1 not found.").arg(path)};
    }
    if (!info.isFile()) {
        return ImageRefusal{QStringLiteral("Image %1 is not a file.").arg(path)};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ImageRefusal{
            QStringLiteral("Cannot read image file %1: %2").arg(path, file.errorString())};
    }
    // One byte past the partition is enough to know it does not fit, and an
    // unrelated huge file is never read whole.
    const bool bounded = kind == ImageKind::Application;
    QByteArray bytes = bounded ? file.read(kAppPartitionBytes + 1) : file.readAll();
    // Checked before the size, because a failed read can leave no bytes or only some of them, and
    // would otherwise pass for an empty file or a shorter image.
    if (file.error() != QFileDevice::NoError) {
        return ImageRefusal{
            QStringLiteral("Cannot read image file %1: %2").arg(path, file.errorString())};
    }
    if (bytes.isEmpty()) {
        return ImageRefusal{QStringLiteral("Image file %1 is empty.").arg(path)};
    }
    // The limit is 1966080 bytes: a file of exactly that size passes, while a longer one fills the
    // extra byte, comes out as 1966081 and is refused.
    if (bounded && bytes.size() > kAppPartitionBytes) {
        return ImageRefusal{QStringLiteral("Image file %1 is larger than the board's update "
                                           "partition (%2 bytes).")
                                .arg(path)
                                .arg(kAppPartitionBytes)};
    }
    return bytes;
}

}  // namespace qvb::espota
