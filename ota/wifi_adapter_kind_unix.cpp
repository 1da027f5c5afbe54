#include "ota/wifi_adapter_kind.h"

namespace qvb {

// Linux names wireless interfaces wlan0, wlp2s0 ...: Qt's interface type
// recognises them; a name with "Wi-Fi" counts as on Windows.
bool IsWifiAdapter(const QString& friendlyName, QNetworkInterface::InterfaceType type) {
    return friendlyName.contains(QStringLiteral("Wi-Fi")) || type == QNetworkInterface::Wifi;
}

}  // namespace qvb
