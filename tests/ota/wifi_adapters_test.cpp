/*
 * Checks how a list of network adapters becomes a verdict of 1 or 0 and lines in the log. The
 * adapters are plain values built here, so the result does not depend on the machine's network,
 * and a MemoryLogPane keeps what AppLog writes.
 */
#include "ota/wifi_adapters.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

NetworkAdapter Wifi(const char* name, QStringList ips) {
    return {name, true, ips};
}

struct AdapterCase {
    const char* label;
    QList<NetworkAdapter> adapters;
    int result;
    QStringList logged;
};

class CheckWifiAdapterTest : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(CheckWifiAdapterTest, VerdictAndLogLines) {
    MemoryLogPane pane;
    AppLog log(&pane);
    EXPECT_EQ(CheckWifiAdapter(GetParam().adapters, log), GetParam().result);
    EXPECT_EQ(pane.Lines(), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckWifiAdapterTest,
    ::testing::Values(
        AdapterCase{"board_network", {Wifi("Wi-Fi", {"192.168.0.12"})}, 1, {}},
        AdapterCase{"self_assigned", {Wifi("Wi-Fi", {"169.254.7.9"})}, 0, {"IPv4:169.254.7.9"}},
        AdapterCase{"later_address_decides",
                    {Wifi("Wi-Fi", {"192.168.0.12"}), Wifi("Wi-Fi 2", {"169.254.7.9"})},
                    0,
                    {"IPv4:169.254.7.9"}},
        AdapterCase{"wired_only", {{"Ethernet", false, {"192.168.0.5"}}}, 0, {}},
        AdapterCase{"substring_rule", {Wifi("Wi-Fi", {"10.192.168.0"})}, 1, {}},
        AdapterCase{
            "other_network_keeps_verdict", {Wifi("Wi-Fi", {"192.168.0.3", "10.0.0.2"})}, 1, {}},
        AdapterCase{"no_adapters", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ListWifiAdapters, ListsWifiAdaptersAndTheVerdict) {
    MemoryLogPane pane;
    AppLog log(&pane);
    // The wired adapter must leave no line, neither its name nor 10.1.1.1.
    ListWifiAdapters({Wifi("Wi-Fi", {"192.168.0.12"}), {"Ethernet", false, {"10.1.1.1"}}}, log);
    EXPECT_EQ(pane.Lines(), (QStringList{"Adapter Name : Wi-Fi", "IPv4:192.168.0.12", "OK"}));
}

TEST(ListWifiAdapters, NothingFoundSaysNg) {
    MemoryLogPane pane;
    AppLog log(&pane);
    ListWifiAdapters({}, log);
    EXPECT_EQ(pane.Lines(), QStringList{"NG"});
}

}  // namespace
}  // namespace qvb
