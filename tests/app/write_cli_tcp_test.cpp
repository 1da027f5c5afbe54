// The whole write with qvb-write-cli over the TCP link type against the board
// simulator on loopback, in real time: the updater as the TCP server and as
// the TCP client. Runs on Linux and, cross-built, under Wine. The folder holds
// the program and our uploader as they ship, and no uploader is set.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvb {
namespace {

uint16_t FreeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

struct TcpRole {
    const char* label;
    bool updaterListens;  // fTCPServer
};

void PrintTo(const TcpRole& role, std::ostream* out) {
    *out << role.label;
}

class WriteCliOverTcp : public ::testing::TestWithParam<TcpRole> {
protected:
    void SetUp() override {
        // A folder whose path needs quoting, as users unpack into "Program Files".
        folder_ = dir_.filePath(QStringLiteral("QVB tool (test)"));
        QDir().mkpath(folder_ + QStringLiteral("/QVBVerUPTool"));
        program_ = folder_ + u'/' + QFileInfo(QStringLiteral(QVB_WRITE_CLI)).fileName();
        ASSERT_TRUE(QFile::copy(QStringLiteral(QVB_WRITE_CLI), program_));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QVB_ESPOTA), folder_ + u'/' + EspotaName()));
    }
    static QString EspotaName() { return QFileInfo(QStringLiteral(QVB_ESPOTA)).fileName(); }
    void TearDown() override {
        if (sim_.state() != QProcess::NotRunning) {
            sim_.kill();
            sim_.waitForFinished(5000);
        }
    }

    void WriteSettings(uint16_t port) {
        QFile ini(folder_ + QStringLiteral("/QVBVerUPTool/") + QFileInfo(program_).baseName() +
                  QStringLiteral(".ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The board check's wait is long: under a sanitizer on a busy machine
        // the simulator answers the first frames late, and only a failure
        // waits it out.
        ini.write(QStringLiteral("[Option]\r\nUseUSB=2\r\nfTCPServer=%1\r\nTCPPort=%2\r\n"
                                 "TCPServAddr=127.0.0.1\r\nTCPServPort=%2\r\nApp_ESPOta=\r\n"
                                 "CHK_QVB_TIME=15000\r\nCONECT_WAIT_TIME=15000\r\n"
                                 "Prog_WAIT_TIME=120000\r\n%3")
                      .arg(GetParam().updaterListens ? 1 : 0)
                      .arg(port)
                      .arg(extraSettings_)
                      .toUtf8());
    }

    // The simulator as the board, started before the updater; returns the
    // port of the link, which it names once it is ready. As the server it
    // takes a free port itself. As the client it needs the port the updater
    // will listen on: a free one is looked up and left for the updater.
    uint16_t StartBoard() {
        sim_.setProcessChannelMode(QProcess::MergedChannels);
        sim_.start(QStringLiteral(QVB_BOARD_SIM),
                   (GetParam().updaterListens
                        ? QStringList{QStringLiteral("--tcp-client"),
                                      QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort())}
                        : QStringList{QStringLiteral("--tcp-server"), QStringLiteral("0")}) +
                       boardFlags_);
        if (!sim_.waitForStarted(10000)) {
            ADD_FAILURE() << "the simulator did not start";
            return 0;
        }
        static const QRegularExpression named(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"));
        for (;;) {
            const auto m = named.match(QString::fromUtf8(simOutput_));
            if (m.hasMatch()) {
                return m.captured(1).toUShort();
            }
            if (!sim_.waitForReadyRead(20000)) {
                ADD_FAILURE() << "the simulator named no link: " << simOutput_.toStdString();
                return 0;
            }
            simOutput_ += sim_.readAll();
        }
    }

    // The last mode the board was told to run in, from its frame trace (what
    // it has printed so far; the simulator keeps running).
    QString LastModeSet() {
        while (sim_.waitForReadyRead(500)) {
            simOutput_ += sim_.readAll();
        }
        simOutput_ += sim_.readAll();
        const QStringList lines = QString::fromUtf8(simOutput_).split(u'\n');
        static const QRegularExpression setMode(
            QStringLiteral("^RX 01 set-mode 02 .. 45 03 01 (..)"));
        QString last;
        for (const QString& line : lines) {
            const auto m = setMode.match(line.trimmed());
            if (m.hasMatch()) {
                last = m.captured(1);
            }
        }
        return last;
    }

    struct CliRun {
        int exitCode = -1;
        QString log;  // standard output and error as one
    };
    CliRun RunCli() {
        QProcess cli;
        cli.setProcessChannelMode(QProcess::MergedChannels);
        cli.start(program_, {QStringLiteral("--accept-test-firmware")});
        EXPECT_TRUE(cli.waitForFinished(300000));
        // Line ends as on Linux: the Windows console build writes CRLF.
        return {cli.exitCode(), QString::fromUtf8(cli.readAll()).remove(QLatin1Char('\r'))};
    }

    QTemporaryDir dir_;
    QString folder_;
    QString program_;
    QProcess sim_;
    QByteArray simOutput_;    // what it has printed so far
    QString extraSettings_;   // more "key=value\r\n" lines for section "Option"
    QStringList boardFlags_;  // the simulator's fault flags
};

TEST_P(WriteCliOverTcp, WritesTheFirmwareAndRestoresTheMode) {
    const uint16_t port = StartBoard();
    ASSERT_NE(port, 0);
    WriteSettings(port);
    const CliRun run = RunCli();
    const QString& log = run.log;
    EXPECT_EQ(run.exitCode, 0) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("NG: Port Open"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("QVB-ROMVer : 1050QVB00"))) << log.toStdString();
    EXPECT_EQ(LastModeSet(), QStringLiteral("03"));
    // The uploader beside the program was found and named.
    EXPECT_TRUE(log.contains(QStringLiteral("同梱の%1を使用します（").arg(EspotaName())))
        << log.toStdString();
    // The network check ran on the system's own facts and let the write go on.
    EXPECT_TRUE(log.contains(QStringLiteral("------- Network Check ----------\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("I/Fボード: 127.0.0.1\n"))) << log.toStdString();
}

// The fixed PC port is taken: the upload cannot work, and the terminal's
// answer to "go on?" is no unless the option says otherwise.
TEST_P(WriteCliOverTcp, FixedPortInUseStopsBeforeTheUploader) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    extraSettings_ = QStringLiteral("OtaHostPort=%1\r\n").arg(holder.serverPort());
    const uint16_t port = StartBoard();
    ASSERT_NE(port, 0);
    WriteSettings(port);
    const CliRun run = RunCli();
    const QString& log = run.log;
    EXPECT_EQ(run.exitCode, 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("NG: Network Check"))) << log.toStdString();
    // The answer says why it is no, and how to make it yes.
    EXPECT_TRUE(log.contains(QRegularExpression(
        QStringLiteral("続行しますか.\n→ いいえ（書き込みが失敗する原因が見つかったため。"
                       "「はい」にするには--continue-despite-network-findingsを指定します）"))))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Sending invitation"))) << log.toStdString();
    EXPECT_EQ(LastModeSet(), QStringLiteral("03"));
}

// The board refuses to name its access point: the write never starts, and
// the exit status says so instead of a number --help does not list.
TEST_P(WriteCliOverTcp, ABoardThatKeepsItsAccessPointToItselfEndsAsNotReady) {
    boardFlags_ = {QStringLiteral("--nack-param"), QStringLiteral("71:01")};
    const uint16_t port = StartBoard();
    ASSERT_NE(port, 0);
    WriteSettings(port);
    const CliRun run = RunCli();
    const QString& log = run.log;
    EXPECT_EQ(run.exitCode, 10) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("[書き込み結果]"))) << log.toStdString();
    EXPECT_EQ(LastModeSet(), QStringLiteral("03"));
}

INSTANTIATE_TEST_SUITE_P(Roles, WriteCliOverTcp,
                         ::testing::Values(TcpRole{"updater_is_tcp_server", true},
                                           TcpRole{"updater_is_tcp_client", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Cases of the updater as the TCP server only: the reader connects to it.
class WriteCliAsTcpServer : public WriteCliOverTcp {};

// A reader back after a Wi-Fi drop connects again while its old connection
// is still open (half-open): here during the board check, after the restart.
// The new connection takes the link, and the write ends OK.
TEST_P(WriteCliAsTcpServer, ReaderReconnectingMidStartUpStillGetsItsWrite) {
    boardFlags_ = {QStringLiteral("--reconnect-after"), QStringLiteral("3")};
    const uint16_t port = StartBoard();
    ASSERT_NE(port, 0);
    WriteSettings(port);
    const CliRun run = RunCli();
    const QString& log = run.log;
    EXPECT_EQ(run.exitCode, 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "TCP接続を切断しました: 127.0.0.1（同じアドレスから新しい接続がありました）")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。")))
        << log.toStdString();
    EXPECT_EQ(LastModeSet(), QStringLiteral("03"));
    EXPECT_TRUE(simOutput_.contains("link reconnects")) << simOutput_.toStdString();
}

// A host name where an address belongs: no reader is let in, the line says
// why, and the run ends before a write as one that found no board.
TEST_P(WriteCliAsTcpServer, HostNameAsPeerAddressIsRefusedAtStart) {
    extraSettings_ = QStringLiteral("TCPPeerAddr=localhost\r\n");
    const uint16_t port = StartBoard();
    ASSERT_NE(port, 0);
    WriteSettings(port);
    const CliRun run = RunCli();
    const QString& log = run.log;
    EXPECT_EQ(run.exitCode, 10) << log.toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("設定値がアドレスではありません: TCPPeerAddr=localhost"
                                    "（IPv4またはIPv6のアドレスのみ指定できます）。")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(".ini）。"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ServerRole, WriteCliAsTcpServer,
                         ::testing::Values(TcpRole{"updater_is_tcp_server", true}),
                         [](const auto& info) { return std::string(info.param.label); });
}  // namespace
}  // namespace qvb
