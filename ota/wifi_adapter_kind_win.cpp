#include "ota/wifi_adapter_kind.h"

namespace qvb {

// Windows names its wireless adapters "Wi-Fi", "Wi-Fi 2" ...: the name alone
// decides, the one the user sees in the network settings.
bool IsWifiAdapter(const QString& friendlyName, QNetworkInterface::InterfaceType) {
    return friendlyName.contains(QStringLiteral("Wi-Fi"));
}

}  // namespace qvb
