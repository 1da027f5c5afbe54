#include "ota/firewall_rule.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qvb {
namespace {

constexpr long kPublic = 4;
constexpr long kPrivate = 2;
const QString kEspota = QStringLiteral("C:\\Program Files\\QVB tool\\espota.exe");

// What the firewall prompt's "アクセスを許可する" leaves: TCP for the program, every port.
FirewallRule PromptRule() {
    return {true, true, true, kPrivate | kPublic, 6, kEspota, QStringLiteral("*")};
}

struct Row {
    const char* name;
    std::function<void(FirewallRule&)> change;
    uint16_t hostPort;
    RuleEffect effect;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

class FirewallRuleTest : public ::testing::TestWithParam<Row> {};

TEST_P(FirewallRuleTest, TellsWhetherTheRuleLetsTheUploaderIn) {
    const Row& r = GetParam();
    FirewallRule rule = PromptRule();
    r.change(rule);
    EXPECT_EQ(EffectOn(rule, {0xC0A80401, r.hostPort, kEspota, {}, {}}, kPublic), r.effect);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, FirewallRuleTest, ::testing::Values(
    Row{"PromptAllowed", [](FirewallRule&) {}, 0, RuleEffect::Allows},
    // The installer's rule (packaging/windows/NSIS.template.in) names no port,
    // so Windows reads it back as the prompt's: it holds on a fixed port too.
    Row{"InstallersRuleOnTheFixedPort", [](FirewallRule&) {}, 40123, RuleEffect::Allows},
    Row{"PromptCancelledMakesABlock", [](FirewallRule& r) { r.allow = false; }, 0, RuleEffect::Blocks},
    Row{"PathComparedWithoutCaseOrSlashKind",
        [](FirewallRule& r) { r.application = "c:/program files/qvb tool/ESPOTA.EXE"; }, 0,
        RuleEffect::Allows},
    Row{"AnotherProgram", [](FirewallRule& r) { r.application = "C:\\Python311\\python.exe"; }, 0,
        RuleEffect::None},
    Row{"Disabled", [](FirewallRule& r) { r.enabled = false; }, 0, RuleEffect::None},
    Row{"Outbound", [](FirewallRule& r) { r.inbound = false; }, 0, RuleEffect::None},
    Row{"PrivateProfileOnly", [](FirewallRule& r) { r.profiles = kPrivate; }, 0, RuleEffect::None},
    Row{"UdpOnly", [](FirewallRule& r) { r.protocol = 17; }, 0, RuleEffect::None},
    Row{"AnyProtocol", [](FirewallRule& r) { r.protocol = 256; }, 0, RuleEffect::Allows},
    // The uploader's own port is unknown ahead: only a rule for every port holds.
    Row{"ProgramOnSomePortsOnly", [](FirewallRule& r) { r.localPorts = "8266"; }, 0, RuleEffect::None},
    Row{"ProgramOnTheFixedPortsRange", [](FirewallRule& r) { r.localPorts = "80, 40000-40200"; },
        40123, RuleEffect::Allows},
    Row{"ProgramOnOtherPorts", [](FirewallRule& r) { r.localPorts = "40000-40100,RPC"; }, 40123,
        RuleEffect::None},
    Row{"PortRuleForAnyProgram",
        [](FirewallRule& r) { r.application.clear(); r.localPorts = "40123"; }, 40123,
        RuleEffect::Allows},
    Row{"PortRuleWithoutAFixedPort",
        [](FirewallRule& r) { r.application.clear(); r.localPorts = "40123"; }, 0, RuleEffect::None},
    // A rule for everything on every port is some other program's business.
    Row{"NoProgramNoPort", [](FirewallRule& r) { r.application.clear(); }, 40123,
        RuleEffect::None}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace qvb
