#include "ota/espota_selection.h"

namespace qvb {

QStringList AcceptedEspotaNames() {
    return {QStringLiteral("espota.exe")};
}

QStringList AcceptedEspotaExtensions() {
    return {QStringLiteral("exe")};
}

}  // namespace qvb
