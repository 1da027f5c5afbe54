#include "ota/network_facts.h"

#include <QTcpSocket>
#include <QUdpSocket>

#include <system_error>
#include <thread>

#include "ota/wifi_adapter_kind.h"

namespace qvb {

namespace {

// Any port will do: a UDP connect only asks the system for the route.
constexpr uint16_t kRouteProbePort = 3232;
constexpr int kRouteProbeMs = 100;

// The names tunnel drivers give their adapters when the interface type does
// not say so (Linux tun/tap, WireGuard, OpenVPN's TAP driver on Windows).
bool HasTunnelName(const QString& name) {
    static const QStringList prefixes{QStringLiteral("tun"), QStringLiteral("tap"),
                                      QStringLiteral("wg"), QStringLiteral("ppp")};
    static const QStringList words{QStringLiteral("VPN"), QStringLiteral("TAP-"),
                                   QStringLiteral("WireGuard"), QStringLiteral("Tunnel")};
    for (const QString& prefix : prefixes) {
        if (name.startsWith(prefix)) {
            return true;
        }
    }
    for (const QString& word : words) {
        if (name.contains(word, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

QList<AdapterFacts> ReadAdapters() {
    QList<AdapterFacts> adapters;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!nic.flags().testFlag(QNetworkInterface::IsUp)) {
            continue;
        }
        AdapterFacts adapter{nic.humanReadableName(),
                             AdapterKindOf(nic.humanReadableName(), nic.type(), nic.flags()),
                             nic.index(),
                             {}};
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                adapter.addresses << AdapterAddress{entry.ip().toIPv4Address(),
                                                    entry.prefixLength()};
            }
        }
        adapters << adapter;
    }
    return adapters;
}

}  // namespace

AdapterKind AdapterKindOf(const QString& name, QNetworkInterface::InterfaceType type,
                          QNetworkInterface::InterfaceFlags flags) {
    if (flags.testFlag(QNetworkInterface::IsLoopBack) || type == QNetworkInterface::Loopback) {
        return AdapterKind::Loopback;
    }
    if (IsWifiAdapter(name, type)) {
        return AdapterKind::Wifi;
    }
    if (type == QNetworkInterface::Virtual || type == QNetworkInterface::Ppp ||
        HasTunnelName(name)) {
        return AdapterKind::Tunnel;
    }
    return type == QNetworkInterface::Ethernet ? AdapterKind::Wired : AdapterKind::Other;
}

QString RouteAdapterTo(uint32_t address, const QList<AdapterFacts>& adapters) {
    if (address == 0) {
        return {};
    }
    QUdpSocket socket;
    socket.connectToHost(QHostAddress(address), kRouteProbePort);
    if (!socket.waitForConnected(kRouteProbeMs)) {
        return {};
    }
    const uint32_t local = socket.localAddress().toIPv4Address();
    for (const AdapterFacts& adapter : adapters) {
        for (const AdapterAddress& held : adapter.addresses) {
            if (held.ipv4 == local) {
                return adapter.name;
            }
        }
    }
    return {};
}

HostPortState ProbeHostPort(uint16_t port, const QHostAddress& address) {
    QTcpSocket socket;
    if (socket.bind(address, port)) {
        return HostPortState::Free;
    }
    switch (socket.error()) {
        case QAbstractSocket::AddressInUseError:
            return HostPortState::InUse;
        case QAbstractSocket::SocketAccessError:
            return HostPortState::Denied;
        default:
            return HostPortState::Unusable;
    }
}

void GatherNetworkFacts(const NetworkCheckTarget& target, NetworkFactsInbox& inbox) {
    NetworkFacts facts;
    facts.adapters = ReadAdapters();
    facts.adaptersRead = !facts.adapters.isEmpty();
    inbox.Put(NetworkFactPiece::Adapters, facts);
    facts.routeAdapter = RouteAdapterTo(target.boardAddress, facts.adapters);
    inbox.Put(NetworkFactPiece::Route, facts);
    if (target.hostPort != 0) {
        // The uploader listens on every address of the PC.
        facts.hostPort = ProbeHostPort(target.hostPort, QHostAddress::AnyIPv4);
    }
    inbox.Put(NetworkFactPiece::HostPort, facts);
    facts.firewall =
        ReadFirewallFacts(target, BoardNetworkAdapter(facts.adapters, target.boardAddress));
    inbox.Put(NetworkFactPiece::Firewall, facts);
}

std::shared_ptr<NetworkFactsInbox> ReadNetworkFacts(const NetworkCheckTarget& target) {
    auto inbox = std::make_shared<NetworkFactsInbox>();
    try {
        // Copies only: the check may stop waiting and end while the thread
        // still reads, and nothing waits for the thread at the program's exit.
        std::thread([target, inbox] { GatherNetworkFacts(target, *inbox); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the check goes on without the facts, as
        // after a system that never answered.
    }
    return inbox;
}

}  // namespace qvb
