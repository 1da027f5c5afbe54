#pragma once

#include <QNetworkInterface>
#include <QString>

namespace qvb {

// Whether an adapter with this friendly name and interface type counts as
// Wi-Fi for the adapter check. One file per platform defines it.
bool IsWifiAdapter(const QString& friendlyName, QNetworkInterface::InterfaceType type);

}  // namespace qvb
