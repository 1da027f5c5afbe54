/*
 * Judges a list of adapters by the IPv4 addresses of its Wi-Fi entries, either as a 1 or 0 for the
 * caller or as a log listing that ends in OK or NG.
 */
#include "ota/wifi_adapters.h"

namespace qvb {

namespace {
const QString kBoardNetwork = QStringLiteral("192.168.0");
const QString kSelfAssigned = QStringLiteral("169.254.");

QString AddressText(const QString& ipv4) {
    return QStringLiteral("IPv4:") + ipv4;
}
}  // namespace

int CheckWifiAdapter(const QList<NetworkAdapter>& adapters, AppLog& log) {
    int result = 0;
    for (const NetworkAdapter& adapter : adapters) {
        if (!adapter.wifi) {
            continue;
        }
        for (const QString& address : adapter.ipv4) {
            const QString text = AddressText(address);
            if (text.contains(kBoardNetwork)) {
                result = 1;
            } else if (text.contains(kSelfAssigned)) {
                result = 0;
                log.WriteLog(text, LogLine::Always);
            }
        }
    }
    return result;
}

void ListWifiAdapters(const QList<NetworkAdapter>& adapters, AppLog& log) {
    bool ok = false;
    for (const NetworkAdapter& adapter : adapters) {
        if (!adapter.wifi) {
            continue;
        }
        log.WriteLog(QStringLiteral("Adapter Name : ") + adapter.friendlyName, LogLine::Always);
        for (const QString& address : adapter.ipv4) {
            const QString text = AddressText(address);
            log.WriteLog(text, LogLine::Always);
            ok = ok || text.contains(kBoardNetwork);
        }
    }
    log.WriteLog(ok ? QStringLiteral("OK") : QStringLiteral("NG"), LogLine::Always);
}

}  // namespace qvb
