#include "ota/network_facts.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

#include "core/qt_host.h"
#include "ota/network_facts_wait.h"
#include "tests/support/qt_printers.h"

namespace qvb {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

NetworkFacts GatheredAtOnce(const NetworkCheckTarget& target) {
    NetworkFactsInbox inbox;
    GatherNetworkFacts(target, inbox);
    EXPECT_TRUE(inbox.Complete());
    return inbox.Snapshot().facts;
}

// What the system itself answers, on loopback only: the board simulator's
// address is 127.0.0.1, so the check must find its way there.
TEST(NetworkFactsTest, RouteToLoopbackLeavesThroughTheLoopbackAdapter) {
    const NetworkFacts facts = GatheredAtOnce({kLoopback, 0, QStringLiteral("espota"), {}, {}});
    ASSERT_TRUE(facts.adaptersRead);
    const AdapterFacts* home = BoardNetworkAdapter(facts.adapters, kLoopback);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->kind, AdapterKind::Loopback);
    EXPECT_EQ(facts.routeAdapter, home->name);
}

TEST(NetworkFactsTest, FixedPortHeldByAListenerIsInUse) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = holder.serverPort();
    EXPECT_EQ(ProbeHostPort(port, QHostAddress::LocalHost), HostPortState::InUse);
    holder.close();
    EXPECT_EQ(ProbeHostPort(port, QHostAddress::LocalHost), HostPortState::Free);
}

#ifdef Q_OS_LINUX
// A port below the first one an ordinary user may take is refused, not in use.
TEST(NetworkFactsTest, PortTheSystemRefusesIsDeniedNotInUse) {
    constexpr uint16_t kPort = 1;
    QFile firstOpen(QStringLiteral("/proc/sys/net/ipv4/ip_unprivileged_port_start"));
    const int firstUnprivileged =
        firstOpen.open(QIODevice::ReadOnly) ? firstOpen.readAll().trimmed().toInt() : 1024;
    if (geteuid() == 0 || firstUnprivileged <= kPort) {
        GTEST_SKIP() << "this user may take every port";
    }
    EXPECT_EQ(ProbeHostPort(kPort, QHostAddress::LocalHost), HostPortState::Denied);
}
#endif

// The whole check as the write runs it, the facts read on their own thread,
// against whatever this system (or Wine) answers: it ends and says
// something, whatever it finds.
TEST(NetworkFactsTest, WholeCheckCompletesAndReportsItsBlock) {
    const NetworkCheckTarget target{0xC0A80401, 0, QStringLiteral("espota.exe"), {}, {}};
    QtHost host;
    const bool noStop = false;
    const GatheredNetworkFacts gathered =
        AwaitNetworkFacts(*ReadNetworkFacts(target), host, noStop);
    const NetworkCheckReport report = CheckGatheredFacts(target, gathered);
    const QStringList block = report.LogBlock();
    ASSERT_GE(block.size(), 2);
    EXPECT_EQ(block.front(), "------- Network Check ----------");
    EXPECT_EQ(block.at(1), "I/Fボード: 192.168.4.1");
    std::cout << block.join('\n').toStdString() << std::endl;
}

struct KindRow {
    const char* name;
    QString adapterName;
    QNetworkInterface::InterfaceType type;
    QNetworkInterface::InterfaceFlags flags;
    AdapterKind kind;
};

void PrintTo(const KindRow& r, std::ostream* os) {
    *os << r.name;
}

class AdapterKindTest : public ::testing::TestWithParam<KindRow> {};

TEST_P(AdapterKindTest, SortsTheAdapter) {
    const KindRow& r = GetParam();
    EXPECT_EQ(AdapterKindOf(r.adapterName, r.type, r.flags), r.kind);
}

using T = QNetworkInterface::InterfaceType;
const QNetworkInterface::InterfaceFlags kUp = QNetworkInterface::IsUp;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Adapters, AdapterKindTest, ::testing::Values(
    KindRow{"WindowsWifi", "Wi-Fi 2", T::Ieee80211, kUp, AdapterKind::Wifi},
    KindRow{"Ethernet", "イーサネット", T::Ethernet, kUp, AdapterKind::Wired},
    KindRow{"Loopback", "lo", T::Loopback, kUp | QNetworkInterface::IsLoopBack, AdapterKind::Loopback},
    KindRow{"VirtualType", "Hyper-V", T::Virtual, kUp, AdapterKind::Tunnel},
    KindRow{"Ppp", "dial-up", T::Ppp, kUp, AdapterKind::Tunnel},
    // OpenVPN's TAP driver reports an Ethernet adapter.
    KindRow{"TapDriverOnEthernet", "TAP-Windows Adapter V9", T::Ethernet, kUp, AdapterKind::Tunnel},
    KindRow{"LinuxTun", "tun0", T::Unknown, kUp, AdapterKind::Tunnel},
    KindRow{"WireGuard", "wg0", T::Unknown, kUp, AdapterKind::Tunnel},
    KindRow{"Unknown", "bridge", T::Unknown, kUp, AdapterKind::Other}),
    [](const ::testing::TestParamInfo<KindRow>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace qvb
