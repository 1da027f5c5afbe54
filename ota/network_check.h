#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qvb {

// The network check before the upload: what the system says about the PC's
// network (facts in), what will make the upload fail (findings out). The
// facts are gathered per platform (network_facts.h); the rules here decide
// from the facts alone, so they read the same on every platform.

enum class AdapterKind { Wifi, Wired, Tunnel, Loopback, Other };

struct AdapterAddress {
    uint32_t ipv4 = 0;  // first octet most significant
    int prefixLength = 0;
};

// An adapter that is up, with its IPv4 addresses.
struct AdapterFacts {
    QString name;  // the name the user sees in the network settings
    AdapterKind kind = AdapterKind::Other;
    int index = 0;  // the system's interface index
    QList<AdapterAddress> addresses;
};

// A fact the system may not give (no such interface, no right to read it).
enum class Known { Unknown, No, Yes };

// The category Windows gave the board's network (network list manager).
enum class NetworkCategory { Unknown, Public, Private, Domain };

struct FirewallFacts {
    // Windows: the category of the board's network and the firewall's state
    // for that profile.
    NetworkCategory category = NetworkCategory::Unknown;
    Known enabled = Known::Unknown;
    Known blocksAllInbound = Known::Unknown;  // even what a rule allows
    Known allowRule = Known::Unknown;         // an enabled inbound rule lets the uploader in
    Known blockRule = Known::Unknown;         // an enabled inbound rule blocks the uploader
    QStringList thirdParty = {};              // other registered firewall products
    // Linux: firewalls seen running ("firewalld"), and those only seen
    // switched on for the system's start ("ufw", "nftables"), whose state an
    // ordinary user cannot read.
    QStringList running = {};
    QStringList enabledAtStart = {};
};

enum class HostPortState {
    NotSet,  // no fixed port, or not probed
    Free,
    InUse,    // another program listens on it
    Denied,   // the system refuses it: a reserved range, or below 1024 without rights
    Unusable  // refused for another reason
};

struct NetworkFacts {
    bool adaptersRead = false;  // false: the system gave no adapter list
    QList<AdapterFacts> adapters;
    QString routeAdapter;  // where the route to the board leaves; empty when unknown
    FirewallFacts firewall;
    HostPortState hostPort = HostPortState::NotSet;
};

// The facts come in pieces, in the order they are read: the quick local
// ones first, the firewall (which asks other programs) last.
enum class NetworkFactPiece { Adapters, Route, HostPort, Firewall };

// Whether the board's access point is up: it comes up once a write has
// started, so a check with no write running cannot look at its network.
enum class BoardNetwork { Up, NotUpYet };

// What the check is about.
struct NetworkCheckTarget {
    uint32_t boardAddress = 0;  // OTAAddr
    uint16_t hostPort = 0;      // OtaHostPort, 0 when the uploader picks one
    QString uploader;           // the program that listens: espota, or python for a .py
    QString accessPoint;        // the board's SSID as shown to the user, empty if unknown
    QString settingsFile;       // where the keys edited only by hand live
    BoardNetwork boardNetwork = BoardNetwork::Up;
};

enum class FindingSeverity {
    Probable,  // the upload will probably fail: said, the write goes on
    Certain,   // the upload cannot work: the user is asked before going on
};

enum class FindingKind {
    NoAdapterInBoardNetwork,
    SelfAssignedAddress,
    SecondAdapterInSubnet,
    RouteThroughOtherAdapter,
    TunnelUp,
    FirewallBlocksAllInbound,
    FirewallBlockRule,
    FirewallNoAllowRule,
    ThirdPartyFirewall,
    ActiveFirewall,
    HostPortInUse,
    HostPortDenied,
};

struct NetworkFinding {
    FindingKind kind;
    FindingSeverity severity;
    QString summary;  // what was seen, one sentence without its full stop
    QString causeLine;
    QString remedyLine;
};

struct NetworkCheckReport {
    QStringList facts;  // "label: value" lines, the evidence
    std::vector<NetworkFinding> findings;
    HostPortState hostPort = HostPortState::NotSet;  // the fixed port as probed
    // The pieces the check went on without, their facts unknown.
    std::vector<NetworkFactPiece> unread = {};

    bool HasCertainFinding() const;
    // False for a piece the check went on without.
    bool WasRead(NetworkFactPiece piece) const;
    // The first finding about a firewall, nullptr when there was none.
    const NetworkFinding* FirewallFinding() const;
    // Cause and remedy lines of every finding, in order.
    QStringList FindingLines() const;
    // The block the log shows: heading, facts, findings, verdict.
    QStringList LogBlock() const;
};

// The adapter the upload should leave through: among those with an address in
// the board's network the Wi-Fi one, else the first; nullptr when none has one.
const AdapterFacts* BoardNetworkAdapter(const QList<AdapterFacts>& adapters, uint32_t boardAddress);

NetworkCheckReport CheckNetwork(const NetworkCheckTarget& target, const NetworkFacts& facts);

// The question asked before going on after a certain finding.
extern const QString kNetworkCheckQuestion;

}  // namespace qvb
