#include <QTcpServer>

#include <gtest/gtest.h>

#include "espota/options.h"
#include "tests/sim/sim_processes.h"

namespace qvb::espota {
namespace {

using sim::testing::DefaultImagePath;
using sim::testing::RunEspota;

ParseResult Parse(const QStringList& args) {
    return ParseOptions(QStringList{QStringLiteral("espota")} + args);
}

TEST(EspotaOptions, TheUpdatersCommandLine) {
    const ParseResult r =
        Parse({QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
               QStringLiteral("3232"), QStringLiteral("--auth=pa ss"), QStringLiteral("-f"),
               QStringLiteral("C:/Tools/QVBVerUPTool/UOf.bin")});
    ASSERT_EQ(r.status, ParseStatus::Ok);
    EXPECT_EQ(r.options.board, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(r.options.boardPort, 3232);
    EXPECT_EQ(r.options.password, "pa ss");
    EXPECT_EQ(r.options.file, QStringLiteral("C:/Tools/QVBVerUPTool/UOf.bin"));
    EXPECT_FALSE(r.options.progressBar);
    EXPECT_EQ(r.options.host, QHostAddress(QHostAddress::LocalHost));
}

TEST(EspotaOptions, MissingAddressOrFile) {
    EXPECT_EQ(Parse({QStringLiteral("-f"), QStringLiteral("x.bin")}).status,
              ParseStatus::NotEnoughArguments);
    EXPECT_EQ(Parse({QStringLiteral("-i"), QStringLiteral("127.0.0.1")}).status,
              ParseStatus::NotEnoughArguments);
}

// Only loopback is allowed in this workplace: anything else is refused before
// a single packet is sent.
TEST(EspotaOptions, RefusesEveryNonLoopbackAddress) {
    for (const char* ip : {"192.168.4.1", "10.0.0.1", "8.8.8.8", "0.0.0.0", "esp32.local", ""}) {
        const ParseResult r = Parse({QStringLiteral("-i"), QLatin1String(ip), QStringLiteral("-f"),
                                     QStringLiteral("x.bin")});
        EXPECT_NE(r.status, ParseStatus::Ok) << ip;
    }
    for (const char* ip : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
        const ParseResult r = Parse({QStringLiteral("-i"), QLatin1String(ip), QStringLiteral("-f"),
                                     QStringLiteral("x.bin")});
        EXPECT_EQ(r.status, ParseStatus::Ok) << ip;
    }
    const ParseResult host =
        Parse({QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-I"),
               QStringLiteral("192.168.4.2"), QStringLiteral("-f"), QStringLiteral("x.bin")});
    EXPECT_EQ(host.status, ParseStatus::Refused);
}

TEST(EspotaProgram, RefusalsAndMissingArgumentsExitOne) {
    const auto refused = RunEspota({QStringLiteral("-i"), QStringLiteral("192.168.4.1"),
                                    QStringLiteral("-f"), DefaultImagePath()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("[ERROR]: Host 192.168.4.1 is not a loopback address")));
    const auto missing = RunEspota({QStringLiteral("-i"), QStringLiteral("127.0.0.1")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.endsWith(QStringLiteral(" [CRITICAL]: Not enough arguments.\n")));
}

// The PC port is taken: the uploader cannot listen for the board.
TEST(EspotaProgram, ListenFailed) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const auto run =
        RunEspota({QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-P"),
                   QString::number(taken.serverPort()), QStringLiteral("-f"), DefaultImagePath()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral(" [ERROR]: Listen Failed\n")));
}

}  // namespace
}  // namespace qvb::espota
