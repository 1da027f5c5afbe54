#include "ota/espota_selection.h"

#include <QDir>

namespace qvb {

QStringList AcceptedEspotaNames() {
    return {QStringLiteral("espota.exe")};
}

QStringList AcceptedEspotaExtensions() {
    return {QStringLiteral("exe")};
}

QString EspotaDisplayName() {
    return QStringLiteral("espota.exe");
}

// The zip holds the uploader beside the programs.
QStringList BundledEspotaPaths(const QString& programFolder) {
    return {QDir(programFolder).filePath(QStringLiteral("espota.exe"))};
}

}  // namespace qvb
