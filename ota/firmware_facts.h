#pragma once

#include <QString>

namespace qvb {

// What identifies the firmware image the updater carries.
struct FirmwareImageFacts {
    QString version;    // the application description's version field
    QString sha256Hex;  // of the whole image, lower-case hex
};

// Reads the embedded image; empty texts when it cannot be read.
FirmwareImageFacts ReadFirmwareImageFacts(const QString& resourcePath);

}  // namespace qvb
