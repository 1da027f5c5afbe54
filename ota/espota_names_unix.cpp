#include "ota/espota_selection.h"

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

}  // namespace qvb
