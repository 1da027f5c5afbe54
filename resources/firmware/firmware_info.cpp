/*
 * Takes the version, project name and SHA-256 out of a firmware image and formats them for
 * display. ReadDescription parses the image's first 288 bytes, and both the full read and the
 * quick test-image check go through it. The full read also hashes the whole image, so
 * EmbeddedFirmwareInfo keeps its result, while EmbeddedFirmwareIsTestImage reads only the start.
 */
#include "resources/firmware/firmware_info.h"

#include <QCryptographicHash>
#include <QFile>

#include "resources/firmware/firmware_resource.h"

namespace qvb {

namespace {

// Image header (24 bytes) and the first segment's header (8 bytes), then the
// application description: magic word, version at 16, project name at 48.
constexpr int kDescriptionOffset = 24 + 8;
constexpr quint32 kDescriptionMagic = 0xABCD5432;
constexpr int kVersionOffset = 16;
constexpr int kProjectNameOffset = 48;
constexpr int kTextField = 32;
constexpr int kDescriptionSize = 256;

// Works from the highest byte down: 32 54 CD AB gives 0xABCD5432. The caller makes sure that four
// bytes are there.
quint32 LittleEndianWord(const QByteArray& bytes, int at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

QString TextField(const QByteArray& bytes, int at) {
    const QByteArray field = bytes.mid(at, kTextField);
    // A text that fills all 32 bytes has no NUL and is taken whole.
    const qsizetype nul = field.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? field : field.left(nul));
}

// Everything but the hash, from the image's first bytes.
FirmwareInfo ReadDescription(const QByteArray& image) {
    FirmwareInfo info;
    // The size is tested first, so the reads here and below stay inside the image.
    if (image.size() < kDescriptionOffset + kDescriptionSize ||
        LittleEndianWord(image, kDescriptionOffset) != kDescriptionMagic) {
        return info;
    }
    info.version = TextField(image, kDescriptionOffset + kVersionOffset);
    info.projectName = TextField(image, kDescriptionOffset + kProjectNameOffset);
    info.testImage = info.projectName == QLatin1String(kTestImageProjectName);
    return info;
}

}  // namespace

FirmwareInfo ReadFirmwareInfo(const QByteArray& image) {
    FirmwareInfo info = ReadDescription(image);
    info.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    return info;
}

FirmwareInfo ReadFirmwareInfoFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened counts as empty, so sha256 is then the hash of no data, not an
    // empty string.
    return ReadFirmwareInfo(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

const FirmwareInfo& EmbeddedFirmwareInfo() {
    static const FirmwareInfo info = ReadFirmwareInfoFile(FirmwareResourcePath());
    return info;
}

bool EmbeddedFirmwareIsTestImage() {
    QFile file(FirmwareResourcePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return ReadDescription(file.read(kDescriptionOffset + kDescriptionSize)).testImage;
}

QString FirmwareVersionText(const FirmwareInfo& info, int hexWidth) {
    QString text = QStringLiteral("Firmware ") + info.version;
    if (info.testImage) {
        // In the narrow form the mark would not fit beside the version.
        text += (hexWidth > 0 ? QStringLiteral("\n") : QStringLiteral(" ")) + kTestImageTag;
    }
    text += QStringLiteral("\nSHA-256");
    // With hexWidth 0 the whole hash is one piece; 16 would cut its 64 digits into four lines.
    const int width = hexWidth > 0 ? hexWidth : static_cast<int>(info.sha256.size());
    for (qsizetype at = 0; at < info.sha256.size(); at += width) {
        text += (at == 0 && hexWidth == 0 ? QStringLiteral(" ") : QStringLiteral("\n")) +
                info.sha256.mid(at, width);
    }
    return text;
}

}  // namespace qvb
