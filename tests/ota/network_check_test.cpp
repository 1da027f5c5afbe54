/*
 * Feeds hand-built network facts to CheckNetwork and compares the findings, fact lines and
 * Japanese texts it reports. The starting point is a PC with nothing wrong; a table row or a test
 * then spoils a few facts, so whatever the report finds comes from that change. The table runs
 * through two parameterized tests, one for what is found and one for how the lines are worded. The
 * remaining tests pin down what the table does not: the layout of the log block, exact cause and
 * remedy texts, which finding counts as the firewall's, and the subnet match behind the choice of
 * adapter.
 */
#include "ota/network_check.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <string>
#include <utility>

#include "ota/remedy_steps.h"
#include "tests/support/qt_printers.h"

namespace qvb {
namespace {

// Addresses are plain integers with the first octet in the highest byte: 0xC0 A8 04 01 reads 192,
// 168, 4, 1. The other addresses here follow the same order.
constexpr uint32_t kBoard = 0xC0A80401;  // 192.168.4.1
// The expected fact lines name just espota.exe, without this folder.
const QString kEspota = QStringLiteral("C:/Tools/espota.exe");

AdapterAddress Address(uint32_t ipv4, int prefixLength = 24) {
    return {ipv4, prefixLength};
}

// Remedies that tell the user to edit OtaHostPort must name this file, which the text tests check
// through SettingsFileKey.
const QString kIniPath = QStringLiteral("/home/tech/.config/QVB/QVB.ini");

// The values go in by position. The 0 is the host port and means no fixed port is set; rows about
// a fixed port write their own number and set the matching state in the facts.
NetworkCheckTarget Target() {
    return {kBoard, 0, kEspota, QStringLiteral("QVB-1234"), kIniPath};
}

// The PC as it should be: its Wi-Fi on the board's access point, the route
// through it, a Private network whose firewall lets espota.exe in.
NetworkFacts Healthy() {
    NetworkFacts facts;
    facts.adaptersRead = true;
    // Rows reach into this list by index, so the order matters: 0 is the Wi-Fi adapter on the
    // board's network, 1 the wired one outside it.
    facts.adapters = {
        {"Wi-Fi", AdapterKind::Wifi, 12, {Address(0xC0A80402)}},            // 192.168.4.2
        {"イーサネット", AdapterKind::Wired, 7, {Address(0x0A000005, 8)}},  // 10.0.0.5
    };
    // Routes are tied to adapters by name, so this has to match the name in the list above.
    facts.routeAdapter = "Wi-Fi";
    facts.firewall.category = NetworkCategory::Private;
    facts.firewall.enabled = Known::Yes;
    facts.firewall.blocksAllInbound = Known::No;
    facts.firewall.allowRule = Known::Yes;
    facts.firewall.blockRule = Known::No;
    return facts;
}

// A finding cut down to what the table compares, so that rows need not spell out its texts.
struct Finding {
    FindingKind kind;
    FindingSeverity severity;
};

// Needed by EXPECT_EQ, which compares whole vectors of findings.
bool operator==(const Finding& a, const Finding& b) {
    return a.kind == b.kind && a.severity == b.severity;
}

// GoogleTest calls this when a comparison fails. The enums are printed as their numbers.
void PrintTo(const Finding& f, std::ostream* os) {
    *os << "kind " << static_cast<int>(f.kind) << " severity " << static_cast<int>(f.severity);
}

// One scenario: a change to the healthy facts and target, and what the report must then hold.
struct Row {
    const char* name;
    // Gets both objects because some scenarios need them to agree, such as a fixed port in the
    // target and its state in the facts.
    std::function<void(NetworkFacts&, NetworkCheckTarget&)> change;
    // The complete list in report order, as vectors compare element by element: an extra finding
    // or a swapped pair fails the row. Empty means that the check must find nothing.
    std::vector<Finding> findings;
    QString factLine;  // one of the evidence lines, empty: none asked for
};

// Without this GoogleTest would print a failing row as raw bytes.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

// Both TEST_P bodies below run for each row, so a new row is checked for its findings and for its
// wording.
class CheckNetworkTest : public ::testing::TestWithParam<Row> {};

// Applies the row to fresh healthy facts, runs the check and compares the findings as a whole, but
// the facts by a single line, so a row need not list facts it is not about.
TEST_P(CheckNetworkTest, FindsWhatTheFactsShow) {
    const Row& r = GetParam();
    NetworkFacts facts = Healthy();
    NetworkCheckTarget target = Target();
    r.change(facts, target);

    const NetworkCheckReport report = CheckNetwork(target, facts);

    std::vector<Finding> found;
    for (const NetworkFinding& f : report.findings) {
        found.push_back({f.kind, f.severity});
        // The cause line has to open with the finding's own summary; more text may follow it.
        EXPECT_TRUE(f.causeLine.startsWith("原因: " + f.summary)) << f.causeLine.toStdString();
        EXPECT_TRUE(f.remedyLine.startsWith("対処: ")) << f.remedyLine.toStdString();
    }
    EXPECT_EQ(found, r.findings);
    if (!r.factLine.isEmpty()) {
        EXPECT_TRUE(report.facts.contains(r.factLine)) << report.facts.join('\n').toStdString();
    }
    // Worked out from the row's expected findings, not from the report, so HasCertainFinding is
    // held to the table too.
    const bool certain = std::any_of(r.findings.begin(), r.findings.end(), [](const Finding& f) {
        return f.severity == FindingSeverity::Certain;
    });
    EXPECT_EQ(report.HasCertainFinding(), certain);
}

// The rules of CONTRIBUTING.md, "Texts the user reads", on every line the
// check can write.
TEST_P(CheckNetworkTest, TextsFollowTheTextRules) {
    NetworkFacts facts = Healthy();
    NetworkCheckTarget target = Target();
    GetParam().change(facts, target);
    const NetworkCheckReport report = CheckNetwork(target, facts);

    // Names quoted from Windows' own screens keep their spaces.
    const QRegularExpression windowsNames(
        QStringLiteral("Windows Defender ファイアウォール|Windows セキュリティ"));
    // The long vowel mark ー stands on its own because Unicode counts it to the Common script, not
    // to Katakana.
    const QString japanese = QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}ー]");
    // Catches a space in either direction, as in "ボード A" or "A ボード". A colon or a full-width
    // bracket belongs to neither class, so "対処: PCの" passes.
    const QRegularExpression spaceBetweenScripts(japanese + QStringLiteral(" [A-Za-z0-9/]|") +
                                                 QStringLiteral("[A-Za-z0-9] ") + japanese);
    const QRegularExpression anyJapanese(japanese);
    const QString hostPortKey = SettingsFileKey(target.settingsFile, QStringLiteral("OtaHostPort"));
    for (const QString& line : report.facts + report.FindingLines()) {
        SCOPED_TRACE(line.toStdString());
        // The names are cut from a copy, as "Windows セキュリティ" would itself break the spacing rule.
        // The checks further down still look at the whole line.
        QString own = line;
        own.remove(windowsNames);
        EXPECT_FALSE(spaceBetweenScripts.match(own).hasMatch());
        // Half-width brackets are banned just in lines with Japanese text; a purely Latin line may
        // have them.
        if (anyJapanese.match(line).hasMatch()) {
            EXPECT_FALSE(line.contains('(') || line.contains(')'));
        }
        EXPECT_FALSE(line.contains(QStringLiteral("＞")));  // menu paths are 「…」→「…」
        // An unread category must not be slotted in where "パブリック ネットワーク" would stand. The spacing
        // rule above misses this one, since both sides of the space are Japanese.
        EXPECT_FALSE(line.contains(QStringLiteral("不明 ネットワーク")));
    }
    // A key edited by hand is named with its file and folder.
    for (const NetworkFinding& f : report.findings) {
        if (f.remedyLine.contains(QStringLiteral("OtaHostPort"))) {
            EXPECT_TRUE(f.remedyLine.contains(hostPortKey)) << f.remedyLine.toStdString();
        }
    }
}

using K = FindingKind;
// The difference matters to the write: a certain finding makes it ask the user whether to go on, a
// probable one is merely logged.
constexpr FindingSeverity kProbable = FindingSeverity::Probable;
constexpr FindingSeverity kCertain = FindingSeverity::Certain;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Facts, CheckNetworkTest, ::testing::Values(
    Row{"PrivateNetworkWithARuleIsFine", [](NetworkFacts&, NetworkCheckTarget&) {}, {},
        "Wi-Fi: 192.168.4.2（Wi-Fi）"},
    Row{"PublicNetworkFirewallOnNoRule",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            // The firewall stays enabled from Healthy(), which is what makes the missing rule
            // count; compare PublicNetworkFirewallOff.
            f.firewall.category = NetworkCategory::Public;
            f.firewall.allowRule = Known::No;
        },
        {{K::FirewallNoAllowRule, kProbable}}, "espota.exeの受信を許可する規則: なし"},
    // Windows blocks what no rule matches on every profile and offers its
    // prompt on each: it may work or not.
    Row{"PrivateNetworkNoRule",
        [](NetworkFacts& f, NetworkCheckTarget&) { f.firewall.allowRule = Known::No; },
        {{K::FirewallNoAllowRule, kProbable}}, "ネットワークの種類: プライベート"},
    Row{"PublicNetworkWithARule",
        [](NetworkFacts& f, NetworkCheckTarget&) { f.firewall.category = NetworkCategory::Public; },
        {}, "ネットワークの種類: パブリック"},
    Row{"PublicNetworkFirewallOff",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.firewall.category = NetworkCategory::Public;
            // Same category and missing rule as in the first Public row, but with the firewall off
            // neither is a finding.
            f.firewall.enabled = Known::No;
            f.firewall.allowRule = Known::No;
        },
        {}, "Windows Defender ファイアウォール: 無効"},
    Row{"InboundBlockedOutright",
        [](NetworkFacts& f, NetworkCheckTarget&) { f.firewall.blocksAllInbound = Known::Yes; },
        {{K::FirewallBlocksAllInbound, kCertain}}, "すべての受信をブロック: オン"},
    // The category unread: the facts are for the profile Windows has active.
    Row{"InboundBlockedOnAnUnreadCategory",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.firewall.category = NetworkCategory::Unknown;
            f.firewall.blocksAllInbound = Known::Yes;
        },
        {{K::FirewallBlocksAllInbound, kCertain}}, "Windows Defender ファイアウォール: 有効"},
    Row{"BlockRuleBeatsAllowRule",
        [](NetworkFacts& f, NetworkCheckTarget&) { f.firewall.blockRule = Known::Yes; },
        {{K::FirewallBlockRule, kCertain}}, "espota.exeの受信をブロックする規則: あり"},
    Row{"RuleForTheFixedPortNamed",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            // The target holds the port from the settings, the facts hold how opening it went.
            // With a port set, the rule's fact line names it as well.
            t.hostPort = 40123;
            f.hostPort = HostPortState::Free;
            f.firewall.category = NetworkCategory::Public;
            f.firewall.allowRule = Known::No;
        },
        {{K::FirewallNoAllowRule, kProbable}}, "espota.exe（TCPポート40123）の受信を許可する規則: なし"},
    Row{"ThirdPartyFirewall",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            // Clears the Windows facts of Healthy() first; done after the next line, it would wipe
            // the name again. An empty firewall by itself yields no finding, as the last row
            // shows.
            f.firewall = {};
            f.firewall.thirdParty = {"ESET Firewall"};
        },
        {{K::ThirdPartyFirewall, kProbable}}, "他社製ファイアウォール: ESET Firewall"},
    Row{"LinuxFirewallActive",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.firewall = {};
            f.firewall.running = {"firewalld"};
        },
        {{K::ActiveFirewall, kProbable}}, "ファイアウォール: firewalld（動作中）"},
    // ufw and nftables are only seen switched on for the start: said as such.
    Row{"LinuxFirewallEnabledAtStart",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.firewall = {};
            f.firewall.enabledAtStart = {"ufw"};
        },
        {{K::ActiveFirewall, kProbable}}, "ファイアウォール: ufw（起動時に有効）"},
    Row{"NoAdapterInTheBoardNetwork",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.adapters[0].addresses = {Address(0xC0A80002)};  // 192.168.0.2
            f.routeAdapter = "Wi-Fi";
        },
        {{K::NoAdapterInBoardNetwork, kCertain}}, "I/Fボードのネットワークのアドレス: なし"},
    Row{"SelfAssignedWifiAddress",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.adapters[0].addresses = {Address(0xA9FE0709, 16)};  // 169.254.7.9
            f.routeAdapter.clear();
        },
        {{K::NoAdapterInBoardNetwork, kCertain}, {K::SelfAssignedAddress, kProbable}},
        "Wi-Fi: 169.254.7.9（Wi-Fi）"},
    Row{"SecondAdapterInTheSameSubnet",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.adapters[1].addresses = {Address(0xC0A80405)};  // 192.168.4.5
        },
        {{K::SecondAdapterInSubnet, kProbable}}, "有線LAN: 192.168.4.5（イーサネット）"},
    // The Wi-Fi adapter is the one to use even when listed after the other.
    Row{"WifiChosenOverAnEarlierWiredAdapter",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            // After the swap index 0 is the wired adapter, so the next line moves that one into
            // the board's network while Wi-Fi, now second, keeps 192.168.4.2. The route still
            // names Wi-Fi, hence no route finding is expected.
            std::swap(f.adapters[0], f.adapters[1]);
            f.adapters[0].addresses = {Address(0xC0A80405)};
        },
        {{K::SecondAdapterInSubnet, kProbable}}, {}},
    Row{"RouteLeavesThroughAnotherAdapter",
        [](NetworkFacts& f, NetworkCheckTarget&) { f.routeAdapter = "イーサネット"; },
        {{K::RouteThroughOtherAdapter, kProbable}}, "I/Fボードへの経路: イーサネット"},
    Row{"VpnUp",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.adapters.append({"Corp VPN", AdapterKind::Tunnel, 30, {Address(0xAC100001, 16)}});
        },
        {{K::TunnelUp, kProbable}}, "VPN: 172.16.0.1（Corp VPN）"},
    // One finding for one cause: the route's names the tunnel.
    Row{"VpnTakingTheRouteNamedOnce",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            f.adapters.append({"Corp VPN", AdapterKind::Tunnel, 30, {Address(0xAC100001, 16)}});
            f.routeAdapter = "Corp VPN";
        },
        {{K::RouteThroughOtherAdapter, kProbable}}, {}},
    Row{"FixedPortInUse",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            t.hostPort = 40123;
            f.hostPort = HostPortState::InUse;
        },
        {{K::HostPortInUse, kCertain}}, "TCPポート40123（OtaHostPort）: 使用中"},
    Row{"FixedPortRefusedBySystem",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            // The refusal is put in as a fact, so the outcome does not hang on the rights of
            // whoever runs the tests.
            t.hostPort = 80;
            f.hostPort = HostPortState::Denied;
        },
        {{K::HostPortDenied, kCertain}}, "TCPポート80（OtaHostPort）: 使用を拒否されました"},
    // Refused for no reason the system named: told, not guessed at.
    Row{"FixedPortUnusable",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            t.hostPort = 40123;
            f.hostPort = HostPortState::Unusable;
        },
        {}, "TCPポート40123（OtaHostPort）: 開けません"},
    // The menu's check with no write running: the board's access point is
    // not up yet, so its network is no finding; the rest is checked.
    Row{"MenuCheckRaisesNothingAboutTheBoardNetwork",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            // The address set below gives a certain finding in NoAdapterInTheBoardNetwork; this
            // flag alone makes the difference.
            t.boardNetwork = BoardNetwork::NotUpYet;
            f.adapters[0].addresses = {Address(0xC0A80002)};  // 192.168.0.2: office Wi-Fi
            f.routeAdapter = "Wi-Fi";
        },
        {},
        "I/Fボードのネットワーク: 書き込み開始時に確認します（I/Fボードのアクセスポイントは書き込"
        "みを始めてから起動するため）"},
    Row{"MenuCheckStillSeesFirewallAndPort",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            t.boardNetwork = BoardNetwork::NotUpYet;
            t.hostPort = 40123;
            f.adapters[0].addresses = {Address(0xC0A80002)};
            f.firewall.blockRule = Known::Yes;
            f.hostPort = HostPortState::InUse;
        },
        {{K::FirewallBlockRule, kCertain}, {K::HostPortInUse, kCertain}}, "Wi-Fi: 192.168.0.2（Wi-Fi）"},
    Row{"FixedPortFree",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            t.hostPort = 40123;
            f.hostPort = HostPortState::Free;
        },
        {}, "TCPポート40123（OtaHostPort）: 使用可"},
    // The simulator on this PC: no firewall stands between, whatever it says.
    Row{"BoardOnLoopbackIgnoresTheFirewall",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            // 127.0.0.1. The Public category, the missing rule and ufw set below each stand behind
            // a finding in other rows; a loopback board silences them.
            t.boardAddress = 0x7F000001;
            f.adapters = {{"lo", AdapterKind::Loopback, 1, {Address(0x7F000001, 8)}}};
            f.routeAdapter = "lo";
            f.firewall.category = NetworkCategory::Public;
            f.firewall.allowRule = Known::No;
            f.firewall.enabledAtStart = {"ufw"};
        },
        {}, "I/Fボード: 127.0.0.1"},
    // Loopback is there on any system, listed or not.
    Row{"BoardOnLoopbackNeedsNoListedAdapter",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            t.boardAddress = 0x7F000001;
            f.routeAdapter.clear();
        },
        {}, {}},
    // No list is no proof that the PC has no address there.
    Row{"AdaptersUnreadable",
        [](NetworkFacts& f, NetworkCheckTarget&) {
            // Tells a list that could not be read from one that was read and is empty; the second
            // would be evidence.
            f.adaptersRead = false;
            f.adapters.clear();
            f.routeAdapter.clear();
        },
        {}, "アダプター一覧: 読めません"},
    // "ネットワーク診断..." before the board has told its address.
    Row{"BoardAddressUnknown",
        [](NetworkFacts& f, NetworkCheckTarget& t) {
            t.boardAddress = 0;
            f.adapters[0].addresses = {Address(0xA9FE0709, 16)};
            f.firewall.enabledAtStart = {"ufw"};
        },
        {{K::SelfAssignedAddress, kProbable}, {K::ActiveFirewall, kProbable}}, "I/Fボード: 不明"},
    Row{"UnknownFirewallSaysNothing",
        [](NetworkFacts& f, NetworkCheckTarget&) { f.firewall = {}; }, {}, {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
// clang-format on

TEST(NetworkCheckReportTest, LogBlockHasHeadingFactsFindingsAndVerdict) {
    NetworkFacts facts = Healthy();
    facts.firewall.category = NetworkCategory::Public;
    facts.firewall.blockRule = Known::Yes;
    const NetworkCheckReport report = CheckNetwork(Target(), facts);

    const QStringList block = report.LogBlock();
    // Heading, cause, remedy and verdict make four. ASSERT ends the test here, before front() and
    // back() could touch an empty list.
    ASSERT_GE(block.size(), 4);
    EXPECT_EQ(block.front(), "------- Network Check ----------");
    // The facts follow the heading directly, in report order and with nothing in between.
    EXPECT_EQ(block.mid(1, report.facts.size()), report.facts);
    EXPECT_TRUE(block.contains(report.findings.front().causeLine));
    EXPECT_TRUE(block.contains(report.findings.front().remedyLine));
    EXPECT_EQ(block.back(), "NG: Network Check");
    // Compares addresses, not contents: the result points into the report's own findings, so it
    // must not outlive the report.
    EXPECT_EQ(report.FirewallFinding(), &report.findings.front());

    const NetworkCheckReport clean = CheckNetwork(Target(), Healthy());
    EXPECT_EQ(clean.LogBlock().back(), "OK: Network Check");
    EXPECT_EQ(clean.FirewallFinding(), nullptr);
}

// The SSID the user was shown is what they look for in the Wi-Fi list.
TEST(NetworkCheckTextTest, JoinRemedyNamesTheAccessPointWhenKnown) {
    NetworkFacts facts = Healthy();
    // Leaves NoAdapterInBoardNetwork as the single finding, and its remedy is the text under test.
    facts.adapters[0].addresses = {Address(0xC0A80002)};  // 192.168.0.2: not the board's network
    const struct {
        QString accessPoint;
        QString remedy;
    } cases[] = {
        {"QVB-1234",
         "対処: PCのWi-FiをI/Fボードのアクセスポイント「QVB-1234」に接続し直してください。"},
        {"", "対処: PCのWi-FiをI/Fボードのアクセスポイントに接続し直してください。"},
    };
    for (const auto& c : cases) {
        NetworkCheckTarget target = Target();
        target.accessPoint = c.accessPoint;
        const NetworkCheckReport report = CheckNetwork(target, facts);
        // Has to stop the test on a mismatch, because front() on an empty list is undefined.
        ASSERT_EQ(report.findings.size(), 1u);
        EXPECT_EQ(report.findings.front().remedyLine, c.remedy);
    }
}

// The menu's check never claims a route to a network that is not up yet.
TEST(NetworkCheckReportTest, MenuCheckShowsNoRouteToTheBoard) {
    // The healthy facts do hold a Wi-Fi route and an address in the board's network, so the two
    // lines are absent because of NotUpYet, not for want of data.
    NetworkCheckTarget target = Target();
    target.boardNetwork = BoardNetwork::NotUpYet;
    const NetworkCheckReport report = CheckNetwork(target, Healthy());
    for (const QString& fact : report.facts) {
        EXPECT_FALSE(fact.startsWith("I/Fボードへの経路")) << fact.toStdString();
        // The prefix runs up to "のアドレス" on purpose: the line "I/Fボードのネットワーク: …", which says that
        // the check comes later, is allowed.
        EXPECT_FALSE(fact.startsWith("I/Fボードのネットワークのアドレス")) << fact.toStdString();
    }
    EXPECT_EQ(report.LogBlock().back(), "OK: Network Check");
}

// A VPN finding never denies the route fact shown above it.
TEST(NetworkCheckTextTest, VpnConsequenceAgreesWithTheRouteShown) {
    // With a known route the cause has to name it and speak of VPN settings that may block; with
    // an empty one it may say that traffic could flow into the VPN.
    const struct {
        const char* name;
        QString routeAdapter;
        QString cause;
    } cases[] = {
        {"RouteThroughWifi", "Wi-Fi",
         "原因: VPN（Corp VPN）が接続されています。I/Fボードへの経路は「Wi-Fi」ですが、VPNの設定に"
         "よってはI/Fボードとの通信が遮断される可能性があります。"},
        {"RouteUnread", "",
         "原因: VPN（Corp VPN）が接続されています。通信がVPNに流れる可能性があります。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkFacts facts = Healthy();
        facts.adapters.append({"Corp VPN", AdapterKind::Tunnel, 30, {Address(0xAC100001, 16)}});
        facts.routeAdapter = c.routeAdapter;
        const NetworkCheckReport report = CheckNetwork(Target(), facts);
        ASSERT_EQ(report.findings.size(), 1u);
        EXPECT_EQ(report.findings.front().causeLine, c.cause);
    }
}

// The wired route puts a RouteThroughOtherAdapter finding in front of the one for ufw.
// FirewallFinding must skip the first and return the second, so taking the front of the list would
// fail here.
TEST(NetworkCheckReportTest, FirewallFindingIgnoresFindingsOfOtherKinds) {
    NetworkFacts facts = Healthy();
    facts.routeAdapter = "イーサネット";
    facts.firewall = {};
    facts.firewall.enabledAtStart = {"ufw"};
    const NetworkCheckReport report = CheckNetwork(Target(), facts);
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.FirewallFinding(), &report.findings.back());
}

// The Windows remedy names the profile the check saw by its column in the
// list of allowed apps; a Linux firewall gets a port, fixed first if need be.
TEST(NetworkCheckTextTest, FirewallRemedyFollowsWhatWasSeen) {
    // Returns the change for a case. The category is captured by value because the parameter is
    // gone by the time the change runs.
    const auto windowsNoRule = [](NetworkCategory category) {
        return [category](NetworkFacts& f, NetworkCheckTarget&) {
            f.firewall.category = category;
            f.firewall.allowRule = Known::No;
        };
    };
    // Keeps the target and the facts in step: port 40123 is set and Free, port 0 is NotSet. The
    // captured name is a bare pointer, fine for the string literals passed below but not for a
    // temporary string.
    const auto linuxActive = [](const char* firewall, uint16_t hostPort) {
        return [firewall, hostPort](NetworkFacts& f, NetworkCheckTarget& t) {
            f.firewall = {};
            f.firewall.running = {firewall};
            t.hostPort = hostPort;
            f.hostPort = hostPort != 0 ? HostPortState::Free : HostPortState::NotSet;
        };
    };
    // The part shared by the Windows cases; they differ just in which column to tick, and an
    // unread profile asks for both.
    const QString allowApp =
        "対処: コントロールパネルの「Windows Defender ファイアウォール」→「Windows Defender "
        "ファイアウォールを介したアプリまたは機能を許可」で「設定の変更」を押し（管理者の権限が"
        "必要です）、一覧にespota.exeがなければ「別のアプリの許可」で追加してから、espota.exeの";
    // For ufw and firewalld the remedy includes a command, for nftables it does not. With no fixed
    // port there is nothing to open yet, so the user is first sent to the settings file and told
    // to restart.
    const struct {
        const char* name;
        std::function<void(NetworkFacts&, NetworkCheckTarget&)> change;
        QString remedy;
    } cases[] = {
        {"Public", windowsNoRule(NetworkCategory::Public),
         allowApp + "「パブリック」の列にチェックを入れてください。"},
        {"Private", windowsNoRule(NetworkCategory::Private),
         allowApp + "「プライベート」の列にチェックを入れてください。"},
        {"ProfileUnread", windowsNoRule(NetworkCategory::Unknown),
         allowApp + "「プライベート」と「パブリック」の列にチェックを入れてください。"},
        {"UfwWithTheFixedPort", linuxActive("ufw", 40123),
         "対処: ufwでTCPポート40123の受信を許可してください（コマンド「sudo ufw allow "
         "40123/tcp」）。"},
        {"FirewalldWithTheFixedPort", linuxActive("firewalld", 40123),
         "対処: firewalldでTCPポート40123の受信を許可してください（コマンド「sudo firewall-cmd "
         "--add-port=40123/tcp」）。"},
        {"NftablesWithTheFixedPort", linuxActive("nftables", 40123),
         "対処: nftablesでTCPポート40123の受信を許可してください。"},
        {"UfwWithoutAFixedPort", linuxActive("ufw", 0),
         "対処: まず" + SettingsFileKey(kIniPath, "OtaHostPort") +
             "にPC側の受信ポートの番号（例: "
             "40123）を書いてソフトを再起動し、次にufwでそのTCPポートの"
             "受信を許可してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one case's firewall or port does not leak into the
        // next.
        NetworkFacts facts = Healthy();
        NetworkCheckTarget target = Target();
        c.change(facts, target);
        const NetworkCheckReport report = CheckNetwork(target, facts);
        ASSERT_EQ(report.findings.size(), 1u);
        EXPECT_EQ(report.findings.front().remedyLine, c.remedy);
    }
}

TEST(BoardNetworkAdapterTest, NeedsTheSubnetNotJustAnAddress) {
    const QList<AdapterFacts> adapters{
        {"Wi-Fi", AdapterKind::Wifi, 1, {Address(0xC0A80402, 0)}},    // no prefix: no network
        {"Wired", AdapterKind::Wired, 2, {Address(0xC0A80502, 24)}},  // 192.168.5.0/24
        {"Wide", AdapterKind::Wired, 3, {Address(0xC0A80502, 16)}},   // 192.168.0.0/16
    };
    const AdapterFacts* found = BoardNetworkAdapter(adapters, kBoard);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "Wide");
    // Drops "Wide" and keeps the two that must not match: the result is null, not the nearest
    // candidate.
    EXPECT_EQ(BoardNetworkAdapter(adapters.mid(0, 2), kBoard), nullptr);
}

}  // namespace
}  // namespace qvb
