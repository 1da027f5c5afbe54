/*
 * Builds the adapter list from the interfaces Qt reports, with the Wi-Fi flag decided by the
 * platform's IsWifiAdapter.
 */
#include <QNetworkInterface>

#include "ota/wifi_adapter_kind.h"
#include "ota/wifi_adapters.h"

namespace qvb {

QList<NetworkAdapter> ReadNetworkAdapters() {
    QList<NetworkAdapter> adapters;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        NetworkAdapter adapter;
        adapter.friendlyName = nic.humanReadableName();
        adapter.wifi = IsWifiAdapter(adapter.friendlyName, nic.type());
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                adapter.ipv4 << entry.ip().toString();
            }
        }
        // An interface without IPv4 addresses is kept with an empty list, so ListWifiAdapters
        // still logs the name of a Wi-Fi one.
        adapters << adapter;
    }
    return adapters;
}

}  // namespace qvb
