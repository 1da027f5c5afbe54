/*
 * Checks how the espota command line becomes options, or a status that tells why it did not. Parse
 * puts a program name in front and calls ParseOptions; the tests then look at the status, and at
 * the options or the error line that go with it. A table covers refused values, with a valid board
 * address and file wherever the fault lies elsewhere. The last test covers the debug summary made
 * from parsed options.
 */
#include <gtest/gtest.h>

#include "espota/options.h"

namespace qvb::espota {
namespace {

// The program name takes the first place, as in argv, so args holds just what a user would type
// after it.
ParseResult Parse(const QStringList& args) {
    return ParseOptions(QStringList{QStringLiteral("espota")} + args);
}

// Supplies the two required options, so that a refusal or a changed field comes from what more
// adds and not from a missing address or file.
QStringList WithBoardAndFile(const QStringList& more) {
    return QStringList{QStringLiteral("-i"), QStringLiteral("192.168.4.1"), QStringLiteral("-f"),
                       QStringLiteral("x.bin")} +
           more;
}

TEST(EspotaOptions, TheUpdatersCommandLine) {
    const ParseResult r =
        Parse({QStringLiteral("-i"), QStringLiteral("192.168.4.1"), QStringLiteral("-p"),
               QStringLiteral("3232"), QStringLiteral("-P"), QStringLiteral("40123"),
               QStringLiteral("--auth=pa ss"), QStringLiteral("-f"),
               QStringLiteral("C:/Tools/QVBVerUPTool/UOf.bin")});
    ASSERT_EQ(r.status, ParseStatus::Ok) << r.error.toStdString();
    EXPECT_EQ(r.options.board, QHostAddress(QStringLiteral("192.168.4.1")));
    EXPECT_EQ(r.options.boardText, QStringLiteral("192.168.4.1"));
    EXPECT_EQ(r.options.boardPort, 3232);
    EXPECT_EQ(r.options.hostPort, 40123);
    // The space lies inside a single argument and must not cut the password short.
    EXPECT_EQ(r.options.password, "pa ss");
    EXPECT_EQ(r.options.file, QStringLiteral("C:/Tools/QVBVerUPTool/UOf.bin"));
    // Nothing on this command line sets the fields from here on, so these are the defaults.
    EXPECT_EQ(r.options.host, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(r.options.imageKind, ImageKind::Application);
    EXPECT_EQ(r.options.progress, ProgressStyle::Dots);
    EXPECT_EQ(r.options.verbosity, Verbosity::Warnings);
    EXPECT_EQ(r.options.inviteTimeoutMs, 10000);
}

TEST(EspotaOptions, SwitchesAndTheirLongForms) {
    const ParseResult r = Parse(WithBoardAndFile(
        {QStringLiteral("--spiffs"), QStringLiteral("-r"), QStringLiteral("--debug"),
         QStringLiteral("-t"), QStringLiteral("2.5"), QStringLiteral("--host_ip"),
         QStringLiteral("192.168.4.2"), QStringLiteral("-a"), QStringLiteral("-\tx")}));
    ASSERT_EQ(r.status, ParseStatus::Ok) << r.error.toStdString();
    EXPECT_EQ(r.options.imageKind, ImageKind::Filesystem);
    EXPECT_EQ(r.options.progress, ProgressStyle::Bar);
    EXPECT_EQ(r.options.verbosity, Verbosity::Debug);
    // The option takes seconds, fractions included: 2.5 becomes 2500 ms.
    EXPECT_EQ(r.options.inviteTimeoutMs, 2500);
    EXPECT_EQ(r.options.host, QHostAddress(QStringLiteral("192.168.4.2")));
    // A value that itself starts with a dash is still taken as the password, tab included, and not
    // read as another switch.
    EXPECT_EQ(r.options.password, "-\tx");
}

// An absent required option has a status of its own, NotEnoughArguments; Refused is for arguments
// that are present but unusable.
TEST(EspotaOptions, MissingAddressOrFile) {
    EXPECT_EQ(Parse({QStringLiteral("-f"), QStringLiteral("x.bin")}).status,
              ParseStatus::NotEnoughArguments);
    EXPECT_EQ(Parse({QStringLiteral("-i"), QStringLiteral("127.0.0.1")}).status,
              ParseStatus::NotEnoughArguments);
    EXPECT_EQ(Parse({}).status, ParseStatus::NotEnoughArguments);
}

// No board or file is given here, so help and version have to win over the check for required
// options.
TEST(EspotaOptions, HelpAndVersionNeedNothingElse) {
    EXPECT_EQ(Parse({QStringLiteral("--help")}).status, ParseStatus::Help);
    EXPECT_EQ(Parse({QStringLiteral("-h")}).status, ParseStatus::Help);
    EXPECT_EQ(Parse({QStringLiteral("--version")}).status, ParseStatus::Version);
    EXPECT_TRUE(HelpText().contains(QStringLiteral("--host_port <HOST_PORT>")));
}

struct RefusedCase {
    const char* name;
    QStringList args;
    const char* saying;  // what the one line names
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class EspotaOptionsRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(EspotaOptionsRefused, WithOneLineNamingIt) {
    const ParseResult r = Parse(GetParam().args);
    EXPECT_EQ(r.status, ParseStatus::Refused);
    // Some sayings include the quotes, as in '0', so that a stray digit elsewhere in the message
    // can't satisfy the check.
    EXPECT_TRUE(r.error.contains(QLatin1String(GetParam().saying))) << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(QLatin1Char('\n'))) << r.error.toStdString();
}

const QString kIp = QStringLiteral("-i");
const QString kFile = QStringLiteral("-f");
const QString kX = QStringLiteral("x.bin");

// The board must be given as one full unicast IPv4 address. 10.1 is refused although some parsers
// read it as 10.0.0.1. Ports run from 1 to 65535, so -1, 0 and 65536 fall outside. The case names
// become part of the test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EspotaOptionsRefused,
    ::testing::Values(
        RefusedCase{"host_name", {kIp, QStringLiteral("esp32.local"), kFile, kX}, "esp32.local"},
        RefusedCase{"short_form", {kIp, QStringLiteral("10.1"), kFile, kX}, "'10.1'"},
        RefusedCase{"octet_too_large", {kIp, QStringLiteral("192.168.4.256"), kFile, kX}, "256"},
        RefusedCase{"any_address", {kIp, QStringLiteral("0.0.0.0"), kFile, kX}, "0.0.0.0"},
        RefusedCase{"broadcast", {kIp, QStringLiteral("255.255.255.255"), kFile, kX}, "255"},
        RefusedCase{"multicast", {kIp, QStringLiteral("224.0.0.251"), kFile, kX}, "224"},
        RefusedCase{"ipv6", {kIp, QStringLiteral("::1"), kFile, kX}, "::1"},
        RefusedCase{"host_ip_name",
                    WithBoardAndFile({QStringLiteral("-I"), QStringLiteral("pc.local")}),
                    "pc.local"},
        RefusedCase{"port_not_a_number",
                    WithBoardAndFile({QStringLiteral("-p"), QStringLiteral("32x")}), "'32x'"},
        RefusedCase{"port_zero", WithBoardAndFile({QStringLiteral("-p"), QStringLiteral("0")}),
                    "'0'"},
        RefusedCase{"port_too_large",
                    WithBoardAndFile({QStringLiteral("-P"), QStringLiteral("65536")}), "65536"},
        RefusedCase{"port_negative", WithBoardAndFile({QStringLiteral("--host_port=-1")}), "'-1'"},
        RefusedCase{"timeout_zero", WithBoardAndFile({QStringLiteral("-t"), QStringLiteral("0")}),
                    "Timeout"},
        RefusedCase{"timeout_text",
                    WithBoardAndFile({QStringLiteral("-t"), QStringLiteral("soon")}), "soon"},
        RefusedCase{"unknown_option", WithBoardAndFile({QStringLiteral("--bogus")}), "bogus"},
        RefusedCase{"stray_argument", WithBoardAndFile({QStringLiteral("extra.bin")}),
                    "extra.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EspotaOptions, DebugSummaryNeverShowsThePassword) {
    const ParseResult r = Parse(WithBoardAndFile({QStringLiteral("--auth=s3cret-pw")}));
    ASSERT_EQ(r.status, ParseStatus::Ok);
    const QString summary = DebugSummary(r.options);
    // Looks for just the beginning of the password, so a shortened form of it in the summary fails
    // the test too.
    EXPECT_FALSE(summary.contains(QStringLiteral("s3cret"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("auth=given"))) << summary.toStdString();
}

}  // namespace
}  // namespace qvb::espota
