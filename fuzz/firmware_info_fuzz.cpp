// Arbitrary bytes as a firmware image: the facts read from it and the text
// shown for them. The hash is always the image's, the texts never longer
// than their fields, the test mark only for the test image's project name.
#include <QCryptographicHash>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "resources/firmware/firmware_info.h"

using qvb::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvb::fuzz::Input in(data, size);
    const int hexWidth = in.Byte() % 80;
    const QByteArray image = in.Rest();
    const qvb::FirmwareInfo info = qvb::ReadFirmwareInfo(image);

    Check(info.sha256 ==
          QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex()));
    Check(info.version.size() <= 32 && info.projectName.size() <= 32);
    Check(!info.version.contains(QChar(0)) && !info.projectName.contains(QChar(0)));
    Check(info.testImage == (info.projectName == QLatin1String(qvb::kTestImageProjectName)));

    const QString text = qvb::FirmwareVersionText(info, hexWidth);
    Check(text.startsWith(QStringLiteral("Firmware ") + info.version));
    Check(text.contains(qvb::kTestImageMark) == info.testImage);
    const QString marker = QStringLiteral("\nSHA-256");
    QString hex;
    for (const QString& line : text.mid(text.lastIndexOf(marker) + marker.size()).split('\n')) {
        hex += line.trimmed();
    }
    Check(hex == info.sha256);
    return 0;
}
