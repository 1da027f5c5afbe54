/*
 * Turns facts already gathered about the PC's network into findings, each with a severity, a cause
 * line and a remedy line, without asking the system anything itself. CheckNetwork builds a
 * short-lived Checker, whose Run goes through the adapters, the firewalls and the host port while
 * the steps append to one shared report. The order of the steps is therefore the order the user
 * reads, and it decides which firewall finding comes first. An unknown fact mostly ends a step
 * quietly instead of producing a guess. The report's own methods then query the finished lists and
 * lay them out for the log.
 */
#include "ota/network_check.h"

#include <QFileInfo>
#include <QHostAddress>

#include <algorithm>

#include "ota/espota_selection.h"
#include "ota/remedy_steps.h"

namespace qvb {

// A const at namespace scope is normally private to its source file; the extern declaration in the
// included header is what lets other files link to this one.
const QString kNetworkCheckQuestion = QStringLiteral("続行しますか。");

namespace {

constexpr uint32_t kLoopbackNet = 127;
constexpr uint32_t kSelfAssignedNet = 0xA9FE;  // 169.254

QString AddressText(uint32_t ipv4) {
    return QHostAddress(ipv4).toString();
}

bool InSubnet(const AdapterAddress& address, uint32_t other) {
    // A prefix of 0 would shift a 32-bit value by 32, and one above 32 by a negative count, both
    // undefined in C++. A prefix of 32 is fine: the shift is 0 and just the identical address
    // matches.
    if (address.prefixLength <= 0 || address.prefixLength > 32) {
        return false;
    }
    return ((address.ipv4 ^ other) >> (32 - address.prefixLength)) == 0;
}

// Gives the first matching address, or the end of this adapter's own list when there is none, so
// callers compare with adapter.addresses.end(). The iterator points into the adapter, which must
// outlive it.
QList<AdapterAddress>::const_iterator AddressInNetwork(const AdapterFacts& adapter,
                                                       uint32_t other) {
    return std::find_if(adapter.addresses.begin(), adapter.addresses.end(),
                        [other](const AdapterAddress& a) { return InSubnet(a, other); });
}

bool IsSelfAssigned(uint32_t ipv4) {
    return ipv4 >> 16 == kSelfAssignedNet;
}

// There is no default label, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. Until it gets a label, such a kind reads as a plain adapter.
QString KindLabel(AdapterKind kind) {
    switch (kind) {
        case AdapterKind::Wifi:
            return QStringLiteral("Wi-Fi");
        case AdapterKind::Wired:
            return QStringLiteral("有線LAN");
        case AdapterKind::Tunnel:
            return QStringLiteral("VPN");
        case AdapterKind::Loopback:
            return QStringLiteral("ループバック");
        case AdapterKind::Other:
            break;
    }
    return QStringLiteral("アダプター");
}

QString CategoryLabel(NetworkCategory category) {
    switch (category) {
        case NetworkCategory::Public:
            return QStringLiteral("パブリック");
        case NetworkCategory::Private:
            return QStringLiteral("プライベート");
        case NetworkCategory::Domain:
            return QStringLiteral("ドメイン");
        case NetworkCategory::Unknown:
            break;
    }
    return QStringLiteral("不明");
}

// The profile as the Windows firewall's screens name it: 「パブリック ネットワーク」.
// With the category unread, the firewall facts are those of the profile
// Windows has active (firewall_facts_win.cpp).
QString ProfileName(NetworkCategory category) {
    if (category == NetworkCategory::Unknown) {
        return QStringLiteral("アクティブなネットワーク");
    }
    // The brackets are part of the returned text, so messages insert it without adding their own.
    return QStringLiteral("「%1 ネットワーク」").arg(CategoryLabel(category));
}

QString AdapterLine(const AdapterFacts& adapter, const AdapterAddress& address) {
    return KindLabel(adapter.kind) + QStringLiteral(": ") + AddressText(address.ipv4) +
           QStringLiteral("（") + adapter.name + QStringLiteral("）");
}

// Unusable and NotSet share the last text, but CheckHostPort returns before asking for a label
// when the state is NotSet.
QString HostPortLabel(HostPortState state) {
    switch (state) {
        case HostPortState::Free:
            return QStringLiteral("使用可");
        case HostPortState::InUse:
            return QStringLiteral("使用中");
        case HostPortState::Denied:
            return QStringLiteral("使用を拒否されました");
        case HostPortState::Unusable:
        case HostPortState::NotSet:
            break;
    }
    return QStringLiteral("開けません");
}

// Unknown would come out as "なし", a claim nobody checked, so the caller has to rule it out first.
QString YesNo(Known known) {
    return known == Known::Yes ? QStringLiteral("あり") : QStringLiteral("なし");
}

// Builds the report one rule at a time.
class Checker {
public:
    // Both arguments are kept as references, so they must live until Run has returned.
    Checker(const NetworkCheckTarget& target, const NetworkFacts& facts)
        : target_(target), facts_(facts) {}

    // Meant for one call per Checker: the steps append to report_, so a second call would repeat
    // the facts and findings.
    NetworkCheckReport Run() {
        report_.facts << QStringLiteral("I/Fボード: ") + (target_.boardAddress != 0
                                                              ? AddressText(target_.boardAddress)
                                                              : QStringLiteral("不明"));
        if (target_.boardNetwork == BoardNetwork::NotUpYet) {
            report_.facts << QStringLiteral(
                "I/Fボードのネットワーク: 書き込み開始時に確認します（I/Fボードのアクセスポイン"
                "トは書き込みを始めてから起動するため）");
        }
        CheckAdapters();
        // A board on this PC (the simulator) is reached over loopback, which
        // no firewall here stands in the way of.
        if (!BoardOnThisPc()) {
            CheckWindowsFirewall();
            CheckOtherFirewalls();
        }
        // Done for a board on this PC as well, since a port that is taken stops the uploader from
        // listening wherever the board is.
        CheckHostPort();
        return report_;
    }

private:
    // Puts the full stop after the summary itself, so a summary comes without one while the
    // consequence and the remedy bring their own. Summary S and consequence C become "原因: S。C".
    void Find(FindingKind kind, FindingSeverity severity, const QString& summary,
              const QString& consequence, const QString& remedy) {
        report_.findings.push_back(
            {kind, severity, summary,
             QStringLiteral("原因: ") + summary + QStringLiteral("。") + consequence,
             QStringLiteral("対処: ") + remedy});
    }

    void CheckAdapters() {
        // An unread list is not an empty one. Going on would report that no adapter is in the
        // board's network, a Certain finding, from missing data.
        if (!facts_.adaptersRead) {
            report_.facts << QStringLiteral("アダプター一覧: 読めません");
            return;
        }
        // Without the board's address (it did not answer) only the adapters
        // themselves can be looked at; a board on this PC needs none.
        const bool boardElsewhere = target_.boardAddress != 0 && !BoardOnThisPc() &&
                                    target_.boardNetwork == BoardNetwork::Up;
        // home is null both when the board's network was not looked at and when no adapter is in
        // it; CheckRoute runs just in the second of these cases.
        const AdapterFacts* home = boardElsewhere ? ListBoardNetwork() : nullptr;
        CheckWifiAddresses();
        if (boardElsewhere) {
            CheckRoute(home);
        }
        CheckTunnels();
    }

    // The adapters holding an address in the board's network, each with the
    // address; the one the upload should leave through is returned.
    const AdapterFacts* ListBoardNetwork() {
        // The pointer refers to an element of facts_.adapters itself, which the identity test in
        // the loop below relies on.
        const AdapterFacts* home = BoardNetworkAdapter(facts_.adapters, target_.boardAddress);
        if (home == nullptr) {
            report_.facts << QStringLiteral("I/Fボードのネットワークのアドレス: なし");
            Find(FindingKind::NoAdapterInBoardNetwork, FindingSeverity::Certain,
                 QStringLiteral("PCにI/Fボード（%1）と同じネットワークのアドレスがありません")
                     .arg(AddressText(target_.boardAddress)),
                 QStringLiteral("アップロードはI/Fボードに届きません。"),
                 QStringLiteral("PCのWi-Fiを%1に接続し直してください。").arg(AccessPoint()));
            return nullptr;
        }
        for (const AdapterFacts& adapter : facts_.adapters) {
            const auto address = AddressInNetwork(adapter, target_.boardAddress);
            if (address == adapter.addresses.end()) {
                continue;
            }
            report_.facts << AdapterLine(adapter, *address);
            if (&adapter != home) {
                Find(FindingKind::SecondAdapterInSubnet, FindingSeverity::Probable,
                     QStringLiteral("「%1」にもI/Fボードと同じネットワークのアドレスがあります")
                         .arg(adapter.name),
                     QStringLiteral("通信がI/Fボードに届かない可能性があります。"),
                     QStringLiteral("「%1」のケーブルを抜くか切断してから書き込んでください。")
                         .arg(adapter.name));
            }
        }
        return home;
    }

    // Wi-Fi adapters outside the board's network, with a self-assigned
    // address as the sign of an assignment that failed.
    void CheckWifiAddresses() {
        for (const AdapterFacts& adapter : facts_.adapters) {
            if (adapter.kind != AdapterKind::Wifi || HoldsBoardNetwork(adapter)) {
                continue;
            }
            for (const AdapterAddress& address : adapter.addresses) {
                report_.facts << AdapterLine(adapter, address);
                // Tested per address, so an adapter holding two self-assigned addresses gets two
                // findings.
                if (IsSelfAssigned(address.ipv4)) {
                    Find(FindingKind::SelfAssignedAddress, FindingSeverity::Probable,
                         QStringLiteral("Wi-Fi（%1）のアドレスが自動割り当ての%2です")
                             .arg(adapter.name, AddressText(address.ipv4)),
                         QStringLiteral("アクセスポイントからアドレスを受け取れなかった可能性があ"
                                        "ります。"),
                         QStringLiteral("Wi-Fiをいったん切断し、%1に接続し直してください。")
                             .arg(AccessPoint()));
                }
            }
        }
    }

    void CheckRoute(const AdapterFacts* home) {
        // An empty name means the route is unknown, which says nothing for or against the upload:
        // no fact, no finding.
        if (facts_.routeAdapter.isEmpty()) {
            return;
        }
        report_.facts << QStringLiteral("I/Fボードへの経路: ") + facts_.routeAdapter;
        // With no home there is no right adapter to compare with, and ListBoardNetwork has already
        // reported that as Certain. Names are compared because the route is known by adapter name
        // alone.
        if (home != nullptr && facts_.routeAdapter != home->name) {
            Find(FindingKind::RouteThroughOtherAdapter, FindingSeverity::Probable,
                 QStringLiteral("I/Fボードへの経路が「%1」を通っています").arg(facts_.routeAdapter),
                 QStringLiteral("アップロードがI/Fボードに届かない可能性があります。"),
                 QStringLiteral("「%1」を切断してから書き込んでください。")
                     .arg(facts_.routeAdapter));
        }
    }

    void CheckTunnels() {
        for (const AdapterFacts& adapter : facts_.adapters) {
            // The empty test also protects the front() call below, which needs at least one
            // address. A tunnel inside the board's network is left to ListBoardNetwork, which
            // treats it as home or as a second adapter.
            if (adapter.kind != AdapterKind::Tunnel || adapter.addresses.isEmpty() ||
                HoldsBoardNetwork(adapter)) {
                continue;
            }
            report_.facts << AdapterLine(adapter, adapter.addresses.front());
            // A tunnel that takes the route is named by the route's finding.
            if (adapter.name != facts_.routeAdapter) {
                Find(FindingKind::TunnelUp, FindingSeverity::Probable,
                     QStringLiteral("VPN（%1）が接続されています").arg(adapter.name),
                     TunnelConsequence(), QStringLiteral("VPNを切断してから書き込んでください。"));
            }
        }
    }

    // A route read elsewhere is a fact the tunnel's finding must not deny:
    // the tunnel may still hold back traffic to a local network.
    QString TunnelConsequence() const {
        // Without a route line in the facts, the text may say that traffic could flow into the
        // VPN. With one, that could contradict the evidence shown above it, so the text names the
        // route and warns of blocking instead.
        if (!RouteShown()) {
            return QStringLiteral("通信がVPNに流れる可能性があります。");
        }
        return QStringLiteral(
                   "I/Fボードへの経路は「%1」ですが、VPNの設定によってはI/Fボードとの"
                   "通信が遮断される可能性があります。")
            .arg(facts_.routeAdapter);
    }

    // Goes from the strongest obstacle to the weakest and stops at the first one found, so the
    // user gets one Windows firewall remedy at a time.
    void CheckWindowsFirewall() {
        const FirewallFacts& fw = facts_.firewall;
        if (fw.category != NetworkCategory::Unknown) {
            report_.facts << QStringLiteral("ネットワークの種類: ") + CategoryLabel(fw.category);
        }
        // An unknown state ends the step here, so the rule facts are not judged without knowing
        // whether the firewall applies them.
        if (fw.enabled == Known::Unknown) {
            return;
        }
        report_.facts << QStringLiteral("Windows Defender ファイアウォール: ") +
                             (fw.enabled == Known::Yes ? QStringLiteral("有効")
                                                       : QStringLiteral("無効"));
        // A firewall that is off enforces no rules, so a missing or blocking rule would be a false
        // alarm.
        if (fw.enabled != Known::Yes) {
            return;
        }
        const QString profile = ProfileName(fw.category);
        const QString uploader = UploaderName();
        // Comes before the rules because this setting overrides them: adding an allow rule would
        // not help while it is on.
        if (fw.blocksAllInbound == Known::Yes) {
            report_.facts << QStringLiteral("すべての受信をブロック: オン");
            Find(FindingKind::FirewallBlocksAllInbound, FindingSeverity::Certain,
                 QStringLiteral("Windows Defender ファイアウォールが%1の受信をすべてブロックし"
                                "ています")
                     .arg(profile),
                 QStringLiteral("I/FボードはPCに接続できません。"),
                 QStringLiteral("「Windows セキュリティ」→「ファイアウォールとネットワーク保護」→"
                                "%1で「すべての着信接続をブロック」をオフにしてください（管理者の"
                                "権限が必要です）。")
                     .arg(profile));
            return;
        }
        // Tested before the allow rule because Windows lets an explicit block win over an ordinary
        // allow. With both present, reporting the allow rule would hide the real obstacle.
        if (fw.blockRule == Known::Yes) {
            report_.facts << uploader + QStringLiteral("の受信をブロックする規則: あり");
            Find(FindingKind::FirewallBlockRule, FindingSeverity::Certain,
                 QStringLiteral("Windows Defender ファイアウォールに%1の受信をブロックする規則が"
                                "あります")
                     .arg(uploader),
                 QStringLiteral("I/FボードはPCに接続できません。"),
                 QStringLiteral("コントロールパネルの「Windows Defender ファイアウォール」→「詳細"
                                "設定」→「受信の規則」で、%1をブロックしている規則を削除してくだ"
                                "さい（管理者の権限が必要です）。")
                     .arg(uploader));
            return;
        }
        // Must come before YesNo, which would print an unread rule as absent.
        if (fw.allowRule == Known::Unknown) {
            return;
        }
        report_.facts << uploader + QStringLiteral("の受信を許可する規則: ") + YesNo(fw.allowRule);
        if (fw.allowRule == Known::No) {
            FindNoAllowRule(uploader, profile);
        }
    }

    // Windows blocks an incoming connection no rule matches on every profile
    // and offers its prompt on each: the write may still work, or not.
    void FindNoAllowRule(const QString& uploader, const QString& profile) {
        const NetworkCategory category = facts_.firewall.category;
        // An unread category passes an empty column rather than CategoryLabel's "不明", which names
        // no column the user could look for.
        const QString column =
            category == NetworkCategory::Unknown ? QString() : CategoryLabel(category);
        Find(FindingKind::FirewallNoAllowRule, FindingSeverity::Probable,
             QStringLiteral("%1で%2の受信を許可する規則がありません").arg(profile, uploader),
             QStringLiteral("I/Fボードからの接続が遮断される可能性があります。"),
             WindowsAllowAppStep(UploaderFile(), column));
    }

    // Independent of how CheckWindowsFirewall ended, early returns included. Each entry gets its
    // own finding, just Probable, because the lists tell that a firewall is there and not what its
    // rules allow.
    void CheckOtherFirewalls() {
        const QString uploader = UploaderName();
        for (const QString& product : facts_.firewall.thirdParty) {
            report_.facts << QStringLiteral("他社製ファイアウォール: ") + product;
            Find(FindingKind::ThirdPartyFirewall, FindingSeverity::Probable,
                 QStringLiteral("%1がファイアウォールとして登録されています").arg(product),
                 QStringLiteral("そのルールはこのツールからは見えないため、I/Fボードからの接続が"
                                "遮断される可能性があります。"),
                 QStringLiteral("%1の設定で%2の受信接続を許可してください。")
                     .arg(product, uploader));
        }
        for (const QString& firewall : facts_.firewall.running) {
            report_.facts << QStringLiteral("ファイアウォール: %1（動作中）").arg(firewall);
            Find(FindingKind::ActiveFirewall, FindingSeverity::Probable,
                 QStringLiteral("ファイアウォール（%1）が動作しています").arg(firewall),
                 QStringLiteral("I/Fボードからの接続が遮断される可能性があります。"),
                 PortAllowStep(firewall, target_.hostPort, target_.settingsFile));
        }
        // Same kind of finding as for a running firewall, but the consequence is worded as a
        // condition, since being set to start does not prove it is running now.
        for (const QString& firewall : facts_.firewall.enabledAtStart) {
            report_.facts << QStringLiteral("ファイアウォール: %1（起動時に有効）").arg(firewall);
            Find(
                FindingKind::ActiveFirewall, FindingSeverity::Probable,
                QStringLiteral("ファイアウォール（%1）がPCの起動時に有効になる設定です")
                    .arg(firewall),
                QStringLiteral("動作していれば、I/Fボードからの接続が遮断される可能性があります。"),
                PortAllowStep(firewall, target_.hostPort, target_.settingsFile));
        }
    }

    void CheckHostPort() {
        // Copied before the early return, so the report carries the probed state even when no line
        // about the port is written.
        report_.hostPort = facts_.hostPort;
        // Port 0 means the uploader picks its own port, so there is no fixed number to name or to
        // free.
        if (target_.hostPort == 0 || facts_.hostPort == HostPortState::NotSet) {
            return;
        }
        report_.facts << QStringLiteral("TCPポート%1（OtaHostPort）: ").arg(target_.hostPort) +
                             HostPortLabel(facts_.hostPort);
        const QString port =
            QStringLiteral("PC側の受信ポート（TCPポート%1）").arg(target_.hostPort);
        const QString consequence =
            QStringLiteral("%1は受信を始められません。").arg(EspotaDisplayName());
        // Free and Unusable get the fact line alone. For Unusable the cause is not known, so
        // neither remedy below could be offered with confidence.
        if (facts_.hostPort == HostPortState::InUse) {
            Find(FindingKind::HostPortInUse, FindingSeverity::Certain,
                 port + QStringLiteral("をほかのプログラムが使っています"), consequence,
                 FreeHostPortStep(target_.hostPort, target_.settingsFile));
        } else if (facts_.hostPort == HostPortState::Denied) {
            Find(FindingKind::HostPortDenied, FindingSeverity::Certain,
                 port + QStringLiteral("の使用がシステムに拒否されました"), consequence,
                 ChangeDeniedPortStep(target_.settingsFile));
        }
    }

    // Repeats the conditions under which CheckAdapters and CheckRoute write the route line. A
    // change there must be made here too, or TunnelConsequence will quote a route the report does
    // not show.
    bool RouteShown() const {
        return facts_.adaptersRead && !facts_.routeAdapter.isEmpty() && target_.boardAddress != 0 &&
               !BoardOnThisPc() && target_.boardNetwork == BoardNetwork::Up;
    }

    // An unknown address of 0 gives false, so the firewall checks still run when the board did not
    // answer.
    bool BoardOnThisPc() const { return target_.boardAddress >> 24 == kLoopbackNet; }

    bool HoldsBoardNetwork(const AdapterFacts& adapter) const {
        return AddressInNetwork(adapter, target_.boardAddress) != adapter.addresses.end();
    }

    // The program the firewall's list of allowed apps shows.
    QString UploaderFile() const {
        // Drops the folders, so "C:/tools/espota.exe" becomes "espota.exe". An empty path, or one
        // ending in a slash, leaves no name and takes the display name instead.
        const QString name = QFileInfo(target_.uploader).fileName();
        return name.isEmpty() ? EspotaDisplayName() : name;
    }

    // Adds the port when it is fixed, for example "espota.exe（TCPポート5000）"; port 0 is left out
    // because it would tell the user nothing.
    QString UploaderName() const {
        const QString subject = UploaderFile();
        if (target_.hostPort == 0) {
            return subject;
        }
        return subject + QStringLiteral("（TCPポート%1）").arg(target_.hostPort);
    }

    // The board's access point as the user saw it named, when it is known.
    QString AccessPoint() const {
        if (target_.accessPoint.isEmpty()) {
            return QStringLiteral("I/Fボードのアクセスポイント");
        }
        return QStringLiteral("I/Fボードのアクセスポイント「%1」").arg(target_.accessPoint);
    }

    const NetworkCheckTarget& target_;
    const NetworkFacts& facts_;
    NetworkCheckReport report_;
};

// A new firewall kind has to be added here by hand. Otherwise the default takes it and
// FirewallFinding passes over it without any error.
bool IsFirewallFinding(FindingKind kind) {
    switch (kind) {
        case FindingKind::FirewallBlocksAllInbound:
        case FindingKind::FirewallBlockRule:
        case FindingKind::FirewallNoAllowRule:
        case FindingKind::ThirdPartyFirewall:
        case FindingKind::ActiveFirewall:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The result points into the caller's list and is valid as long as that list is neither changed
// nor destroyed. A Wi-Fi match ends the search at once: for a wired and then a Wi-Fi adapter, both
// matching, the Wi-Fi one is returned.
const AdapterFacts* BoardNetworkAdapter(const QList<AdapterFacts>& adapters,
                                        uint32_t boardAddress) {
    const AdapterFacts* first = nullptr;
    for (const AdapterFacts& adapter : adapters) {
        if (AddressInNetwork(adapter, boardAddress) == adapter.addresses.end()) {
            continue;
        }
        if (adapter.kind == AdapterKind::Wifi) {
            return &adapter;
        }
        // Keeps the earliest match while the loop goes on looking for a Wi-Fi one.
        first = first != nullptr ? first : &adapter;
    }
    return first;
}

bool NetworkCheckReport::HasCertainFinding() const {
    return std::any_of(findings.begin(), findings.end(), [](const NetworkFinding& f) {
        return f.severity == FindingSeverity::Certain;
    });
}

// Checker does not fill unread, so a report straight from CheckNetwork answers true for each
// piece; whoever gathered the facts has to add the missing ones.
bool NetworkCheckReport::WasRead(NetworkFactPiece piece) const {
    return std::find(unread.begin(), unread.end(), piece) == unread.end();
}

// The pointer refers into findings, so the report must outlive it and its findings must stay
// unchanged. Do not call this on a temporary report and keep the result.
const NetworkFinding* NetworkCheckReport::FirewallFinding() const {
    const auto found = std::find_if(findings.begin(), findings.end(), [](const NetworkFinding& f) {
        return IsFirewallFinding(f.kind);
    });
    return found == findings.end() ? nullptr : &*found;
}

QStringList NetworkCheckReport::FindingLines() const {
    QStringList lines;
    for (const NetworkFinding& finding : findings) {
        lines << finding.causeLine << finding.remedyLine;
    }
    return lines;
}

QStringList NetworkCheckReport::LogBlock() const {
    QStringList block{QStringLiteral("------- Network Check ----------")};
    block << facts << FindingLines();
    // Three outcomes, two verdicts: a Certain finding gives NG, no findings give OK, and Probable
    // findings alone get no verdict line because the upload may still work.
    if (HasCertainFinding()) {
        block << QStringLiteral("NG: Network Check");
    } else if (findings.empty()) {
        block << QStringLiteral("OK: Network Check");
    }
    return block;
}

NetworkCheckReport CheckNetwork(const NetworkCheckTarget& target, const NetworkFacts& facts) {
    // The temporary Checker lasts until the end of this statement, and the report is returned by
    // value, so nothing keeps a reference to target or facts.
    return Checker(target, facts).Run();
}

}  // namespace qvb
