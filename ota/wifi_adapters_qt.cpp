#include <QNetworkInterface>

#include "ota/wifi_adapters.h"

namespace qvb {

// An adapter is Wi-Fi when its friendly name says so, as Windows names them
// ("Wi-Fi", "Wi-Fi 2"), or when Qt knows its type (wlan0 on Linux).
QList<NetworkAdapter> ReadNetworkAdapters() {
    QList<NetworkAdapter> adapters;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        NetworkAdapter adapter;
        adapter.friendlyName = nic.humanReadableName();
        adapter.wifi = adapter.friendlyName.contains(QStringLiteral("Wi-Fi")) ||
                       nic.type() == QNetworkInterface::Wifi;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                adapter.ipv4 << entry.ip().toString();
            }
        }
        adapters << adapter;
    }
    return adapters;
}

}  // namespace qvb
