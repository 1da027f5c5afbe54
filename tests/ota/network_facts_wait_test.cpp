/*
 * Runs the bounded wait for network facts, and the report built from its result, in virtual time,
 * so that end times can be compared to the exact millisecond. A row of arrivals is turned into
 * puts on an inbox, made at once or scheduled on the virtual host. The wait then ends on a full
 * inbox, on the 300 ms deadline or on a stop, and hands back a snapshot with the list of unread
 * pieces. The later test passes that result on to the check and looks at which findings and log
 * lines come out of it.
 */
#include "ota/network_facts_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/virtual_host.h"

namespace qvb {
namespace {

using Piece = NetworkFactPiece;

// The address is 192.168.4.1. The port shows up again in the expected line that names the host
// port as unread, so the two have to change together.
const NetworkCheckTarget kTarget{0xC0A80401, 40123, QStringLiteral("espota.exe"), {}, {}};

// Facts each piece of which shows whether it came in, and which, were they
// believed, would stop the write: a rule blocking the uploader.
NetworkFacts Seen() {
    NetworkFacts facts;
    facts.adaptersRead = true;
    facts.adapters = {{"Wi-Fi", AdapterKind::Wifi, 12, {{0xC0A80402, 24}}}};
    facts.routeAdapter = "Wi-Fi";
    facts.hostPort = HostPortState::Free;
    facts.firewall.category = NetworkCategory::Public;
    facts.firewall.enabled = Known::Yes;
    facts.firewall.blocksAllInbound = Known::No;
    facts.firewall.blockRule = Known::Yes;
    return facts;
}

struct Arrival {
    Piece piece;
    uint32_t atMs;
};

// A source in virtual time: each piece arrives when its row says (at 0:
// before the wait starts), the others never; a stop may be asked for
// meanwhile.
struct TimedFacts {
    // The callbacks capture this, so the object must stay where it was built until the wait is
    // over. By the time this body runs, the inbox and the stop flag have their initial values,
    // which the arrivals at 0 rely on.
    TimedFacts(const std::vector<Arrival>& arrivals, std::optional<uint32_t> stopAtMs) {
        for (const Arrival& arrival : arrivals) {
            At(arrival.atMs, [this, arrival] { inbox->Put(arrival.piece, Seen()); });
        }
        if (stopAtMs) {
            At(*stopAtMs, [this] { stopRequested = true; });
        }
    }
    void At(uint32_t ms, const std::function<void()>& fn) {
        if (ms == 0) {
            fn();
        } else {
            host.Schedule(ms, fn);
        }
    }
    // In a row such as StopWhileWaiting the flag is still false at this call and a callback sets
    // it at 120 ms, so the wait has to watch the member itself and not a copy. The clock is read
    // straight afterwards, which makes endedAtMs the end of the wait.
    GatheredNetworkFacts Await() {
        GatheredNetworkFacts gathered = AwaitNetworkFacts(*inbox, host, stopRequested);
        endedAtMs = host.ElapsedMs();
        return gathered;
    }

    VirtualHost host;
    std::shared_ptr<NetworkFactsInbox> inbox = std::make_shared<NetworkFactsInbox>();
    bool stopRequested = false;
    uint64_t endedAtMs = 0;
};

const std::vector<Arrival> kLocalPiecesAt10{
    {Piece::Adapters, 10}, {Piece::Route, 10}, {Piece::HostPort, 10}};

std::vector<Arrival> AllAt(uint32_t ms) {
    return {
        {Piece::Adapters, ms}, {Piece::Route, ms}, {Piece::HostPort, ms}, {Piece::Firewall, ms}};
}

// Works on a copy, so the shared list keeps its three pieces: 301 gives those three at 10 ms and
// the firewall at 301 ms.
std::vector<Arrival> LocalAt10FirewallAt(uint32_t ms) {
    std::vector<Arrival> arrivals = kLocalPiecesAt10;
    arrivals.push_back({Piece::Firewall, ms});
    return arrivals;
}

// The unread pieces are compared as a vector, so a row must list them in the order Adapters,
// Route, HostPort, Firewall.
struct WaitRow {
    const char* name;
    std::vector<Arrival> arrivals;
    std::optional<uint32_t> stopAtMs;
    uint64_t endsAtMs;
    FactsWaitEnd end;
    std::vector<Piece> unread;
};

void PrintTo(const WaitRow& r, std::ostream* os) {
    *os << r.name;
}

class FactsWaitTest : public ::testing::TestWithParam<WaitRow> {};

TEST_P(FactsWaitTest, EndsWhenAllAreInTheDeadlinePassesOrAStopComes) {
    const WaitRow& r = GetParam();
    TimedFacts source(r.arrivals, r.stopAtMs);
    const GatheredNetworkFacts gathered = source.Await();
    EXPECT_EQ(source.endedAtMs, r.endsAtMs);
    EXPECT_EQ(gathered.end, r.end);
    EXPECT_EQ(gathered.snapshot.unread, r.unread);
    // What came in is kept; what did not is left unknown.
    const NetworkFacts& facts = gathered.snapshot.facts;
    // A piece is in when the row does not list it as unread. For FirewallNever this makes the
    // adapters, route and port hold the values from Seen(), while blockRule must be Unknown
    // although the source would have said Yes.
    const auto in = [&r](Piece piece) {
        return std::find(r.unread.begin(), r.unread.end(), piece) == r.unread.end();
    };
    EXPECT_EQ(facts.adaptersRead, in(Piece::Adapters));
    EXPECT_EQ(facts.routeAdapter.isEmpty(), !in(Piece::Route));
    EXPECT_EQ(facts.hostPort, in(Piece::HostPort) ? HostPortState::Free : HostPortState::NotSet);
    EXPECT_EQ(facts.firewall.blockRule, in(Piece::Firewall) ? Known::Yes : Known::Unknown);
}

const std::vector<Piece> kAll{Piece::Adapters, Piece::Route, Piece::HostPort, Piece::Firewall};
constexpr auto kAllIn = FactsWaitEnd::AllIn;
constexpr auto kLate = FactsWaitEnd::DeadlinePassed;
constexpr auto kStopped = FactsWaitEnd::StopRequested;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Arrivals, FactsWaitTest, ::testing::Values(
    WaitRow{"AllAtOnce", AllAt(0), std::nullopt, 0, kAllIn, {}},
    WaitRow{"AllSoon", AllAt(40), std::nullopt, 40, kAllIn, {}},
    WaitRow{"NoneEver", {}, std::nullopt, 300, kLate, kAll},
    WaitRow{"FirewallNever", kLocalPiecesAt10, std::nullopt, 300, kLate, {Piece::Firewall}},
    // The last millisecond still counts; the next does not.
    WaitRow{"FirewallAtTheLastMs", LocalAt10FirewallAt(300), std::nullopt, 300, kAllIn, {}},
    WaitRow{"FirewallJustLate", LocalAt10FirewallAt(301), std::nullopt, 300, kLate, {Piece::Firewall}},
    WaitRow{"StopWhileWaiting", kLocalPiecesAt10, 120, 120, kStopped, {Piece::Firewall}},
    WaitRow{"StopBeforeTheWait", {}, 0, 0, kStopped, kAll}),
    [](const ::testing::TestParamInfo<WaitRow>& info) { return std::string(info.param.name); });
// clang-format on

// What the check says when it went on without some facts.
TEST(GatheredFactsCheck, NamesWhatItWentOnWithoutAndClaimsNothingFromIt) {
    const struct {
        const char* name;
        std::vector<Arrival> arrivals;
        std::optional<uint32_t> stopAtMs;
        QString line;  // the last fact line; empty: no such line
    } cases[] = {
        {"AllIn", AllAt(0), std::nullopt, {}},
        {"FirewallLate", kLocalPiecesAt10, std::nullopt,
         "未確認（300ms以内に読めなかったため）: ファイアウォール"},
        {"NothingIn",
         {},
         std::nullopt,
         "未確認（300ms以内に読めなかったため）: アダプター一覧、I/Fボードへの経路、"
         "TCPポート40123（OtaHostPort）、ファイアウォール"},
        {"Stopped", kLocalPiecesAt10, 50, "未確認（中止の指示があったため）: ファイアウォール"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimedFacts source(c.arrivals, c.stopAtMs);
        const NetworkCheckReport report = CheckGatheredFacts(kTarget, source.Await());
        // The row without a line has the firewall and each row with one lacks it, so an empty line
        // doubles as the expected firewall state. A row missing only some other piece would need a
        // field of its own.
        const bool firewallRead = c.line.isEmpty();
        EXPECT_EQ(report.WasRead(Piece::Firewall), firewallRead);
        // The blocking rule counts only where the firewall was read.
        EXPECT_EQ(report.HasCertainFinding(), firewallRead);
        EXPECT_EQ(report.FirewallFinding() != nullptr, firewallRead);
        const QStringList block = report.LogBlock();
        const auto unreadLines = block.filter("未確認");
        if (c.line.isEmpty()) {
            EXPECT_TRUE(unreadLines.isEmpty()) << block.join('\n').toStdString();
        } else {
            // Comparing the whole list also proves that the missing pieces share one line:
            // NothingIn lacks four and still gets a single entry.
            EXPECT_EQ(unreadLines, QStringList{c.line}) << block.join('\n').toStdString();
            EXPECT_EQ(report.facts.back(), c.line);
        }
    }
}

}  // namespace
}  // namespace qvb
