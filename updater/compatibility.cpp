/*
 * Judges by fixed character positions and substrings alone, keeping no state between calls.
 */
#include "updater/compatibility.h"

namespace qvb {

RomCheck CheckRomVersion(const QString& romVersion, const QString& firmwareId) {
    // mid() past the end gives a shorter or empty string, so an empty ROM version is
    // UnsupportedBoard against an ID of five characters or more.
    if (romVersion.mid(4, 5) != firmwareId.mid(4, 5)) {
        return RomCheck::UnsupportedBoard;
    }
    if (romVersion.left(1) != firmwareId.left(1)) {
        return RomCheck::UnsupportedVersion;
    }
    return RomCheck::Supported;
}

bool IsAcceptedModel(const QString& modelName, int selectModel) {
    switch (selectModel) {
        case 0:
            return modelName.contains(QStringLiteral("MX-RT02"));
        case 1:
            return modelName.contains(QStringLiteral("MX-RT01"));
        default:
            return true;
    }
}

}  // namespace qvb
