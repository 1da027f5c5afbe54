#pragma once

#include <QHostAddress>
#include <QNetworkInterface>

#include <memory>

#include "ota/network_check.h"
#include "ota/network_facts_inbox.h"

namespace qvb {

// What the network check looks at, read from the system. It only reads: no
// setting is changed, nothing is sent (the route is asked of the system, not
// tried), and the fixed port is bound for a moment without listening. Each
// piece goes into the inbox as soon as it is read.
void GatherNetworkFacts(const NetworkCheckTarget& target, NetworkFactsInbox& inbox);

// Starts GatherNetworkFacts on a thread of its own and returns at once with
// the inbox it fills. A system that never answers holds only that thread,
// which the check then leaves behind.
std::shared_ptr<NetworkFactsInbox> ReadNetworkFacts(const NetworkCheckTarget& target);

// The kind the check gives an adapter: loopback and Wi-Fi as the system says,
// tunnels by their interface type or their usual names.
AdapterKind AdapterKindOf(const QString& name, QNetworkInterface::InterfaceType type,
                          QNetworkInterface::InterfaceFlags flags);

// The adapter the system would send through to reach the address (a UDP
// socket's connect picks the route and sends nothing); empty when none.
QString RouteAdapterTo(uint32_t address, const QList<AdapterFacts>& adapters);

// Whether a TCP listener could take the port on this address now.
HostPortState ProbeHostPort(uint16_t port, const QHostAddress& address);

// One file per platform: Windows asks the network list manager and the
// firewall policy, Linux looks for firewalls it can see without root.
// boardAdapter is the adapter in the board's network, or nullptr.
FirewallFacts ReadFirewallFacts(const NetworkCheckTarget& target, const AdapterFacts* boardAdapter);

}  // namespace qvb
