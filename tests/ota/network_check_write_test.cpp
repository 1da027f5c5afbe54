#include <QFile>

#include <algorithm>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "ota/firmware_write.h"
#include "tests/ota/network_facts_fixture.h"
#include "tests/ota/write_fixture.h"

namespace qvb {
namespace {

using test::ContainsInOrder;
using test::WriteFixture;

const QString kHeading = "------- Network Check ----------";

// The PC on the board's access point (the simulated board says 192.168.4.1).
NetworkFacts OnTheAccessPoint() {
    NetworkFacts facts;
    facts.adaptersRead = true;
    facts.adapters = {{"Wi-Fi", AdapterKind::Wifi, 12, {{0xC0A80402, 24}}}};
    facts.routeAdapter = "Wi-Fi";
    return facts;
}

// The Windows firewall as the check reads it on a Public network, with no
// rule for espota either way.
NetworkFacts PublicWithoutARule() {
    NetworkFacts facts = OnTheAccessPoint();
    facts.firewall.category = NetworkCategory::Public;
    facts.firewall.enabled = Known::Yes;
    facts.firewall.blocksAllInbound = Known::No;
    facts.firewall.blockRule = Known::No;
    facts.firewall.allowRule = Known::No;
    return facts;
}

// The firewall will drop the board's connection: a rule blocks espota.
NetworkFacts BlockedByARule() {
    NetworkFacts facts = PublicWithoutARule();
    facts.firewall.blockRule = Known::Yes;
    return facts;
}

// The uploader's run in which the board never connects back.
std::vector<test::ToolStep> NoConnectionBack() {
    std::vector<test::ToolStep> steps = WriteFixture::Upload(std::nullopt);
    steps.insert(steps.begin() + 3,
                 test::ToolStep{200, "[ERROR]: No response from device\r\n", std::nullopt});
    return steps;
}

// A write whose check sees the given facts, and what it was asked about.
struct CheckedWrite : WriteFixture {
    explicit CheckedWrite(NetworkFacts seen, sim::Scenario scenario = {})
        : WriteFixture(scenario), facts(std::move(seen)) {
        deps.networkFacts = [this](const NetworkCheckTarget& t) {
            targets.push_back(t);
            checkedAtMs.push_back(host.ElapsedMs());
            return test::AllFactsIn(facts);
        };
    }
    NetworkFacts facts;
    std::vector<NetworkCheckTarget> targets;
    std::vector<uint64_t> checkedAtMs;
};

TEST(NetworkCheckInTheWrite, RunsAfterTheConnectionWaitAndBeforeTheUploader) {
    CheckedWrite f(OnTheAccessPoint());
    f.state.settings.otaHostPort = "40123";
    ASSERT_TRUE(f.write.WriteFirmware());

    ASSERT_EQ(f.targets.size(), 1u);
    EXPECT_EQ(f.targets.front().boardAddress, 0xC0A80401u);
    EXPECT_EQ(f.targets.front().hostPort, 40123);
    EXPECT_EQ(f.targets.front().uploader, WriteFixture::kEspota);
    // The remedies name the SSID the user was shown and the settings file.
    EXPECT_FALSE(f.targets.front().accessPoint.isEmpty());
    EXPECT_EQ(f.targets.front().accessPoint, f.state.WiFi_AP.APName);
    EXPECT_EQ(f.targets.front().settingsFile, f.state.iniPath);
    EXPECT_LE(f.checkedAtMs.front(), f.runner.startedAtMs);
    const QStringList log = f.logPane.Lines();
    const auto connected = std::find_if(log.begin(), log.end(), [](const QString& line) {
        return line.startsWith("Connection: ");
    });
    ASSERT_NE(connected, log.end());
    EXPECT_TRUE(ContainsInOrder(log.mid(connected - log.begin()),
                                {kHeading, "Wi-Fi: 192.168.4.2（Wi-Fi）", "OK: Network Check",
                                 "OK:ファームウェア書き込みが正常に完了しました。"}))
        << log.join('\n').toStdString();
    EXPECT_TRUE(f.writeUi.answers.networkQuestions.empty());
}

// A write whose check gets only the answered pieces (of facts with a rule
// blocking the uploader); the others never come. A stop may be asked for
// some time into the check.
struct UnansweredWrite : WriteFixture {
    explicit UnansweredWrite(std::vector<NetworkFactPiece> answered) {
        deps.networkFacts = [this, answered](const NetworkCheckTarget&) {
            checkedAtMs.push_back(host.ElapsedMs());
            if (stopAfterMs) {
                host.Schedule(*stopAfterMs, [this] { state.stopRequested = true; });
            }
            auto inbox = std::make_shared<NetworkFactsInbox>();
            for (NetworkFactPiece piece : answered) {
                inbox->Put(piece, BlockedByARule());
            }
            return inbox;
        };
    }
    std::vector<uint64_t> checkedAtMs;
    std::optional<uint32_t> stopAfterMs;
};

const std::vector<NetworkFactPiece> kLocalPieces{
    NetworkFactPiece::Adapters, NetworkFactPiece::Route, NetworkFactPiece::HostPort};

// A system that never answers costs the write the check's goal, no more, and
// what it did not answer is neither believed nor asked about.
TEST(NetworkCheckInTheWrite, UnansweredFactsAreGivenUpAtTheGoal) {
    UnansweredWrite f(kLocalPieces);
    ASSERT_TRUE(f.write.WriteFirmware());
    ASSERT_EQ(f.checkedAtMs.size(), 1u);
    EXPECT_EQ(f.runner.startedAtMs - f.checkedAtMs.front(), 300u);
    EXPECT_TRUE(f.writeUi.answers.networkQuestions.empty());
    EXPECT_TRUE(ContainsInOrder(
        f.logPane.Lines(),
        {kHeading, "Wi-Fi: 192.168.4.2（Wi-Fi）",
         "未確認（300ms以内に読めなかったため）: ファイアウォール", "OK: Network Check"}))
        << f.logPane.Lines().join('\n').toStdString();
}

// The firewall unread, a board that never connects back is not said to have
// passed a firewall the check never saw.
TEST(NetworkCheckInTheWrite, ConnectBackFailureWithTheFirewallUnreadSuspectsTheFirewall) {
    UnansweredWrite f(kLocalPieces);
    f.runner.steps = NoConnectionBack();
    EXPECT_FALSE(f.write.WriteFirmware());
    ASSERT_EQ(f.writeUi.details.size(), 1u);
    const QString cause = f.writeUi.details.front().front();
    EXPECT_FALSE(cause.contains("見つかりませんでした")) << cause.toStdString();
    EXPECT_TRUE(cause.contains("ファイアウォールが接続を遮断している可能性があります"))
        << cause.toStdString();
}

// SIGTERM, a logout or the close box during the check: the wait ends at
// once and the uploader never starts; the board goes back to its mode.
TEST(NetworkCheckInTheWrite, StopDuringTheCheckStartsNoUploader) {
    UnansweredWrite f({});
    f.stopAfterMs = 100;
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_TRUE(f.runner.commands.empty());
    EXPECT_TRUE(f.writeUi.answers.networkQuestions.empty());
    ASSERT_EQ(f.checkedAtMs.size(), 1u);
    const uint64_t stoppedAtMs = f.checkedAtMs.front() + 100;
    EXPECT_EQ(f.SentAtFirst("01 03 00", stoppedAtMs), stoppedAtMs);
    EXPECT_EQ(f.RequestsSince(stoppedAtMs), test::kRestoreRequests);
    EXPECT_FALSE(QFile::exists(f.FirmwarePathBesideProgram()));
    EXPECT_TRUE(f.logPane.Lines().contains("NG:ファームウェアの書き込みを中止しました。"));
    EXPECT_TRUE(f.logPane.Lines().contains(
        "未確認（中止の指示があったため）: アダプター一覧、I/Fボードへの経路、ファイアウォール"))
        << f.logPane.Lines().join('\n').toStdString();
}

TEST(NetworkCheckInTheWrite, NeverRunsWhenThePcNeverJoined) {
    sim::Scenario s;
    s.neverJoined = true;
    CheckedWrite f(OnTheAccessPoint(), s);
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_TRUE(f.targets.empty());
}

TEST(NetworkCheckInTheWrite, CertainFindingAnsweredNoStopsBeforeTheUploader) {
    CheckedWrite f(BlockedByARule());
    EXPECT_FALSE(f.write.WriteFirmware());

    ASSERT_EQ(f.writeUi.answers.networkQuestions.size(), 1u);
    const QStringList asked = f.writeUi.answers.networkQuestions.front();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.front().startsWith("原因: Windows Defender ファイアウォールにespota"));
    EXPECT_TRUE(f.runner.commands.empty());
    EXPECT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{WriteResult::Aborted});
    // The board goes back to its mode; no image was left behind.
    const test::ResultShown& shown = f.writeUi.shown.front();
    EXPECT_EQ(shown.requestsBefore.mid(shown.requestsBefore.size() - 2), test::kRestoreRequests);
    EXPECT_FALSE(QFile::exists(f.FirmwarePathBesideProgram()));
    // The result says why.
    EXPECT_EQ(f.writeUi.details.front(), asked);
    EXPECT_TRUE(ContainsInOrder(f.logPane.Lines(), {kHeading, asked.front(), "NG: Network Check"}));
}

TEST(NetworkCheckInTheWrite, CertainFindingAnsweredYesGoesOn) {
    CheckedWrite f(BlockedByARule());
    f.writeUi.answers.continueDespiteFindings = true;
    EXPECT_TRUE(f.write.WriteFirmware());
    EXPECT_EQ(f.writeUi.answers.networkQuestions.size(), 1u);
    EXPECT_EQ(f.runner.commands.size(), 1u);
    EXPECT_TRUE(
        f.logPane.Lines().contains("ネットワーク診断の指摘を承知のうえで書き込みを続けます。"));
}

// A guess is told, never asked about.
TEST(NetworkCheckInTheWrite, ProbableFindingGoesOnWithoutAQuestion) {
    NetworkFacts facts = OnTheAccessPoint();
    facts.firewall.enabledAtStart = {"ufw"};
    CheckedWrite f(facts);
    EXPECT_TRUE(f.write.WriteFirmware());
    EXPECT_TRUE(f.writeUi.answers.networkQuestions.empty());
    EXPECT_TRUE(f.logPane.Lines().contains("ファイアウォール: ufw（起動時に有効）"));
}

// A missing rule is only likely to matter, on a Public network as on a
// Private one: said, not asked about.
TEST(NetworkCheckInTheWrite, MissingAllowRuleGoesOnWithoutAQuestionOnEitherProfile) {
    for (const NetworkCategory category : {NetworkCategory::Public, NetworkCategory::Private}) {
        NetworkFacts facts = PublicWithoutARule();
        facts.firewall.category = category;
        CheckedWrite f(facts);
        EXPECT_TRUE(f.write.WriteFirmware());
        EXPECT_TRUE(f.writeUi.answers.networkQuestions.empty());
    }
}

// The cause of a board that never connected back follows what the check
// saw, and its remedy is the check's own step, word for word.
TEST(NetworkCheckInTheWrite, ConnectBackFailureFollowsWhatTheCheckSaw) {
    NetworkFacts ufw = OnTheAccessPoint();
    ufw.firewall.running = {"ufw"};
    const struct {
        const char* name;
        NetworkFacts facts;
        QString causeHas;
        QString remedyFromCheck;  // the check's remedy line the result repeats; empty: none
    } cases[] = {
        {"NothingSeen",
         OnTheAccessPoint(),
         "接続を遮断するファイアウォールは見つかりませんでした",
         {}},
        {"RuleMissing", PublicWithoutARule(),
         "書き込み前の確認: 「パブリック ネットワーク」でespotaの受信を許可する規則がありません。",
         "対処: コントロールパネルの"},
        {"UfwSeen", ufw, "書き込み前の確認: ファイアウォール（ufw）", "対処: まず設定ファイル"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckedWrite f(c.facts);
        f.runner.steps = NoConnectionBack();
        EXPECT_FALSE(f.write.WriteFirmware());
        ASSERT_EQ(f.writeUi.details.size(), 1u);
        const QStringList detail = f.writeUi.details.front();
        ASSERT_EQ(detail.size(), 2);
        EXPECT_TRUE(detail[0].contains(c.causeHas)) << detail[0].toStdString();
        const QStringList log = f.logPane.Lines();
        const auto checkEnd = std::find(log.begin(), log.end(), detail[0]);
        const QStringList checkBlock = log.mid(0, checkEnd - log.begin());
        if (c.remedyFromCheck.isEmpty()) {
            EXPECT_TRUE(checkBlock.contains("OK: Network Check"));
            EXPECT_TRUE(detail[1].contains("再起動")) << detail[1].toStdString();
            EXPECT_FALSE(detail[1].contains("ファイアウォール")) << detail[1].toStdString();
        } else {
            EXPECT_TRUE(detail[1].startsWith(c.remedyFromCheck)) << detail[1].toStdString();
            EXPECT_TRUE(checkBlock.contains(detail[1])) << log.join('\n').toStdString();
        }
    }
}

}  // namespace
}  // namespace qvb
