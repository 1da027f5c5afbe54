#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

#include "ota/firmware_write.h"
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

// The firewall will drop the board's connection: Public, on, no rule.
NetworkFacts PublicWithoutARule() {
    NetworkFacts facts = OnTheAccessPoint();
    facts.firewall.category = NetworkCategory::Public;
    facts.firewall.enabled = Known::Yes;
    facts.firewall.blocksAllInbound = Known::No;
    facts.firewall.blockRule = Known::No;
    facts.firewall.allowRule = Known::No;
    return facts;
}

// A write whose check sees the given facts, and what it was asked about.
struct CheckedWrite : WriteFixture {
    explicit CheckedWrite(NetworkFacts seen, sim::Scenario scenario = {})
        : WriteFixture(scenario), facts(std::move(seen)) {
        deps.networkFacts = [this](const NetworkCheckTarget& t) {
            targets.push_back(t);
            checkedAtMs.push_back(host.ElapsedMs());
            return facts;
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

TEST(NetworkCheckInTheWrite, NeverRunsWhenThePcNeverJoined) {
    sim::Scenario s;
    s.neverJoined = true;
    CheckedWrite f(OnTheAccessPoint(), s);
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_TRUE(f.targets.empty());
}

TEST(NetworkCheckInTheWrite, CertainFindingAnsweredNoStopsBeforeTheUploader) {
    CheckedWrite f(PublicWithoutARule());
    EXPECT_FALSE(f.write.WriteFirmware());

    ASSERT_EQ(f.writeUi.answers.networkQuestions.size(), 1u);
    const QStringList asked = f.writeUi.answers.networkQuestions.front();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.front().startsWith("原因: 「パブリック ネットワーク」でespota"));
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
    CheckedWrite f(PublicWithoutARule());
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
    facts.firewall.active = {"ufw"};
    CheckedWrite f(facts);
    EXPECT_TRUE(f.write.WriteFirmware());
    EXPECT_TRUE(f.writeUi.answers.networkQuestions.empty());
    EXPECT_TRUE(f.logPane.Lines().contains("ファイアウォール: ufw（動作中）"));
}

TEST(NetworkCheckInTheWrite, ConnectBackFailureNamesTheFirewallFinding) {
    NetworkFacts facts = PublicWithoutARule();
    facts.firewall.category = NetworkCategory::Private;  // probable: the write goes on
    CheckedWrite f(facts);
    f.runner.steps = WriteFixture::Upload(std::nullopt);
    f.runner.steps.insert(
        f.runner.steps.begin() + 3,
        test::ToolStep{200, "[ERROR]: No response from device\r\n", std::nullopt});
    EXPECT_FALSE(f.write.WriteFirmware());
    ASSERT_EQ(f.writeUi.details.size(), 1u);
    ASSERT_FALSE(f.writeUi.details.front().isEmpty());
    EXPECT_TRUE(f.writeUi.details.front().front().contains(
        "書き込み前の確認: 「プライベート ネットワーク」でespotaの受信を許可する規則がありません"))
        << f.writeUi.details.front().front().toStdString();
}

}  // namespace
}  // namespace qvb
