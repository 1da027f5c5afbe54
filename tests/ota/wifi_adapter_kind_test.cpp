#include "ota/wifi_adapter_kind.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

// On Windows the friendly name alone decides; elsewhere Qt's interface type
// also counts, since wireless interfaces there are named wlan0 and the like.
#ifdef Q_OS_WIN
constexpr bool kTypeCounts = false;
#else
constexpr bool kTypeCounts = true;
#endif

struct KindCase {
    const char* label;
    const char* name;
    QNetworkInterface::InterfaceType type;
    bool byName;  // the verdict of the name alone
};

void PrintTo(const KindCase& row, std::ostream* out) {
    *out << row.label;
}

class WifiAdapterKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(WifiAdapterKind, NameAndTypeRule) {
    const KindCase& c = GetParam();
    const bool expected = c.byName || (kTypeCounts && c.type == QNetworkInterface::Wifi);
    EXPECT_EQ(IsWifiAdapter(QString::fromUtf8(c.name), c.type), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WifiAdapterKind,
    ::testing::Values(KindCase{"windows_name", "Wi-Fi", QNetworkInterface::Unknown, true},
                      KindCase{"second_adapter", "Wi-Fi 2", QNetworkInterface::Ethernet, true},
                      KindCase{"ethernet", "イーサネット", QNetworkInterface::Ethernet, false},
                      KindCase{"wireless_type_other_name", "wlan0", QNetworkInterface::Wifi, false},
                      KindCase{"other_spelling", "WiFi", QNetworkInterface::Unknown, false},
                      KindCase{"lower_case", "wi-fi", QNetworkInterface::Unknown, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qvb
