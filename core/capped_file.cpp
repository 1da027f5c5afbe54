#include "core/capped_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvb {

CappedRead ReadFileCapped(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    if (!info.isFile()) {
        return {CappedRead::Status::NotAFile, {}};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {CappedRead::Status::Unreadable, {}};
    }
    // The size is checked again on the bytes read: the file may grow while
    // it is read, and a device file reports no size at all.
    if (file.size() > kMaxReadFileBytes) {
        return {CappedRead::Status::TooLarge, {}};
    }
    QByteArray bytes = file.read(kMaxReadFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return {CappedRead::Status::Unreadable, {}};
    }
    if (bytes.size() > kMaxReadFileBytes) {
        return {CappedRead::Status::TooLarge, {}};
    }
    return {CappedRead::Status::Ok, std::move(bytes)};
}

QString FileTooLargeText(const QString& path) {
    return QStringLiteral(
               "ファイルが大きすぎるため読み込みませんでした（上限%1 MB）。\n"
               "ファイルは変更しません。\n\n%2")
        .arg(kMaxReadFileBytes / (1024 * 1024))
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace qvb
