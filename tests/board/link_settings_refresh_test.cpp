/*
 * Passes board answers to RefreshLinkSettings and checks which link settings it overwrites.
 * TcpPort alone decides about listenPort, while ServPort and ServAddr count as a pair: if either
 * is unusable, readerPort and readerAddress both stay. Each case starts from the values of
 * Before(), so a kept setting shows up as 3335, 10777 or 10.1.2.3.
 */
#include "board/link_settings_refresh.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

// The settings before the refresh, unlike anything a board answers.
Settings Before() {
    Settings s;
    s.listenPort = 3335;
    s.tcpServer = 0;
    s.readerPort = 10777;
    s.readerAddress = QStringLiteral("10.1.2.3");
    return s;
}

struct RefreshCase {
    const char* name;
    uint16_t tcpPort;
    uint16_t servPort;
    uint32_t servAddr;
    int listenPort;  // expected
    int readerPort;
    const char* readerAddress;
};

// gtest finds this by argument type and prints the case's name in a failure instead of the bytes
// of the struct.
void PrintTo(const RefreshCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkSettingsRefresh : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(LinkSettingsRefresh, TakesValuesThatCarryALinkAndKeepsTheRest) {
    const RefreshCase& c = GetParam();
    BoardNetworkParams net;
    net.TcpPort = c.tcpPort;
    net.ServPort = c.servPort;
    net.ServAddr = c.servAddr;
    net.IpAddr = 0xC0A8000A;  // never a switch: fTCPServer stays the user's role
    Settings s = Before();
    RefreshLinkSettings(net, s);
    EXPECT_EQ(s.listenPort, c.listenPort);
    EXPECT_EQ(s.readerPort, c.readerPort);
    EXPECT_EQ(s.readerAddress, QString::fromLatin1(c.readerAddress));
    EXPECT_EQ(s.tcpServer, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LinkSettingsRefresh,
    ::testing::Values(
        RefreshCase{"AllValid", 9004, 9005, 0xC0A80001, 9004, 9005, "192.168.0.1"},
        RefreshCase{"HighestPorts", 65535, 65535, 0x0A000001, 65535, 65535, "10.0.0.1"},
        RefreshCase{"TcpPortZeroKeepsTheListenPort", 0, 9005, 0xC0A80001, 3335, 9005,
                    "192.168.0.1"},
        RefreshCase{"ServPortZeroKeepsTheEndpoint", 9004, 0, 0xC0A80001, 9004, 10777, "10.1.2.3"},
        RefreshCase{"AddressZeroKeepsTheEndpoint", 9004, 9005, 0, 9004, 10777, "10.1.2.3"},
        RefreshCase{"ThisNetworkKeepsTheEndpoint", 9004, 9005, 0x00FFFFFF, 9004, 10777, "10.1.2.3"},
        RefreshCase{"LowestHostAddress", 9004, 9005, 0x01000000, 9004, 9005, "1.0.0.0"},
        RefreshCase{"HighestHostAddress", 9004, 9005, 0xDFFFFFFF, 9004, 9005, "223.255.255.255"},
        RefreshCase{"MulticastKeepsTheEndpoint", 9004, 9005, 0xE0000001, 9004, 10777, "10.1.2.3"},
        RefreshCase{"BroadcastKeepsTheEndpoint", 9004, 9005, 0xFFFFFFFF, 9004, 10777, "10.1.2.3"},
        RefreshCase{"NothingSetKeepsEverything", 0, 0, 0, 3335, 10777, "10.1.2.3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvb
