#include "ota/espota_selection.h"

#include <QDir>

namespace qvb {

// The uploader ships as a Python script (espota.py), and some installs put it
// on the path as plain "espota"; espota.exe still counts for mixed setups.
QStringList AcceptedEspotaNames() {
    return {QStringLiteral("espota.exe"), QStringLiteral("espota"), QStringLiteral("espota.py")};
}

QStringList AcceptedEspotaExtensions() {
    return {QStringLiteral("exe"), QStringLiteral("py"), QString()};
}

QString EspotaDisplayName() {
    return QStringLiteral("espota");
}

// The .deb puts the programs on the path and the uploader, which nobody
// starts by hand, in its private folder beside them.
QStringList BundledEspotaPaths(const QString& programFolder) {
    const QDir folder(programFolder);
    return {folder.filePath(QStringLiteral("espota")),
            QDir::cleanPath(folder.filePath(QStringLiteral("../libexec/qvb-updater/espota")))};
}

}  // namespace qvb
