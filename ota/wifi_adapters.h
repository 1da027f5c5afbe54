#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/log_pane.h"

namespace qvb {

// One network adapter of the PC as the adapter check sees it.
struct NetworkAdapter {
    QString friendlyName;
    bool wifi = false;  // the platform's own verdict (see IsWifiAdapter)
    QStringList ipv4;   // dotted addresses, in the platform's order
};

// The PC's adapters; nullopt-like empty list when they cannot be read.
QList<NetworkAdapter> ReadNetworkAdapters();

// 1 when a Wi-Fi adapter holds an address in the board's network 192.168.0,
// else 0. A self-assigned 169.254 address (a failed assignment) resets the
// verdict and is logged; the last matching address decides.
int CheckWifiAdapter(const QList<NetworkAdapter>& adapters, AppLog& log);

// The hidden "テスト" command: every Wi-Fi adapter with its addresses, then "OK"/"NG".
void ListWifiAdapters(const QList<NetworkAdapter>& adapters, AppLog& log);

}  // namespace qvb
