#pragma once

#include <QByteArray>
#include <QString>

namespace qvb {

// The project name that marks a generated test image in its application
// description. Such an image passes every check of a real board, which would
// then not work: the updater shows the mark and asks before writing it.
inline constexpr char kTestImageProjectName[] = "qvb-test-image";

// What the user sees wherever a test image is embedded.
inline const QString kTestImageMark = QStringLiteral("試験用ファームウェア");
// The mark beside a name or version: the title bar, the About box, --version.
inline const QString kTestImageTag = QStringLiteral("［") + kTestImageMark + QStringLiteral("］");

// What a technician needs to tell which firmware a tool carries.
struct FirmwareInfo {
    QString version;      // from the application description; empty when unreadable
    QString projectName;  // likewise
    QString sha256;       // of the whole image file, lower-case hex
    bool testImage = false;
};

// Reads the application description of an ESP32 application image (first
// segment, right after the image and segment headers) and hashes the image.
FirmwareInfo ReadFirmwareInfo(const QByteArray& image);

// The same for an image file; an unreadable file gives an empty version.
FirmwareInfo ReadFirmwareInfoFile(const QString& path);

// The same for the image embedded in the program, read once.
const FirmwareInfo& EmbeddedFirmwareInfo();

// Whether the embedded image is a test image, from its first bytes only:
// the window title needs it before the first paint, and hashing the whole
// image there would cost that paint about ten milliseconds.
bool EmbeddedFirmwareIsTestImage();

// "Firmware <version>", the mark for a test image, and the SHA-256 on a
// line of its own: hexWidth characters a line, each part on a line of its
// own (the About box), or 0 for two lines (--version).
QString FirmwareVersionText(const FirmwareInfo& info, int hexWidth = 0);

}  // namespace qvb
