#include "ota/firmware_facts.h"

#include <QCryptographicHash>
#include <QFile>

namespace qvb {

namespace {
// The application description starts the first segment; its version field
// is 32 bytes, NUL-terminated.
constexpr int kVersionOffset = 0x30;
constexpr int kVersionSize = 32;
}  // namespace

FirmwareImageFacts ReadFirmwareImageFacts(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray image = file.readAll();
    QByteArray version = image.mid(kVersionOffset, kVersionSize);
    version.truncate(version.indexOf('\0') < 0 ? version.size() : version.indexOf('\0'));
    return {
        QString::fromLatin1(version),
        QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex())};
}

}  // namespace qvb
