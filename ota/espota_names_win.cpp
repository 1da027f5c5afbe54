#include "ota/espota_selection.h"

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

}  // namespace qvb
