#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ota/upload_diagnosis.h"
#include "ota/write_texts.h"
#include "tests/sim/sim_processes.h"
#include "tests/support/under_wine.h"

namespace qvb::sim::testing {
namespace {

const QString kPassword = QStringLiteral("board-pass");
// 1,616,880 bytes in 1024-byte chunks.
const QString kDots = QString(1579, QLatin1Char('.'));

QStringList UploadArgs(const BoardSim& sim, const QString& password = kPassword) {
    return {QStringLiteral("-i"),
            QStringLiteral("127.0.0.1"),
            QStringLiteral("-p"),
            QString::number(sim.OtaPort()),
            QStringLiteral("--auth=") + password,
            QStringLiteral("-f"),
            DefaultImagePath()};
}

// What the updater makes of a failed run's output when no verdict follows.
UploadCause CauseOf(const ToolRun& run) {
    UploadEvidence evidence;
    evidence.output = {run.err};
    evidence.result = WriteResult::Timeout;
    evidence.uploaderRan = true;
    return DiagnoseUpload(evidence).cause;
}

// A log line of the uploader: "HH:MM:SS [LEVEL]: text".
bool HasLogLine(const QString& err, const QString& level, const QString& text) {
    const QRegularExpression line(QStringLiteral("(^|\\n)\\d\\d:\\d\\d:\\d\\d \\[%1\\]: %2\\n")
                                      .arg(level, QRegularExpression::escape(text)));
    return line.match(err).hasMatch();
}

class Upload : public ::testing::TestWithParam<const char*> {};

TEST_P(Upload, SucceedsWithEachAuthenticationScheme) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword,
                           QStringLiteral("--auth"), QLatin1String(GetParam())}));
    const ToolRun run = RunEspota(UploadArgs(sim));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("Sending invitation to 127.0.0.1 \nAuthenticating...OK\n"
                                      "Uploading") +
                           kDots + QStringLiteral("\n"));
    EXPECT_TRUE(sim.WaitForTrace(QStringLiteral("TX 44 result \"OK\" 02 00 44 02 4F 4B 03 E5 0D")));
    EXPECT_TRUE(sim.Trace().contains(QStringLiteral("OTA upload of 1616880 bytes: OK")));
    EXPECT_EQ(sim.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, Upload, ::testing::Values("classic", "newer", "newer-md5"),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('-'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST(Upload, WithoutPasswordTheBoardSaysOkAtOnce) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password="),
                           QStringLiteral("--auth"), QStringLiteral("classic")}));
    QStringList args = UploadArgs(sim);
    args.removeAt(4);  // no --auth
    args << QStringLiteral("-r");
    const ToolRun run = RunEspota(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Authenticating")));
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("\rUploading: [") + QString(60, QLatin1Char('=')) +
                                 QStringLiteral("] 100% Done...\n")))
        << run.err.right(120).toStdString();
}

struct FailureCase {
    const char* name;
    QStringList simFlags;
    QString password;
    QString level;
    QString line;
    QString simTrace;
    UploadCause cause;  // the updater's diagnosis of this output
    // The uploader's last line comes after 10 s of silence, right before it
    // ends; through a pipe under Wine that line is lost now and then (README).
    bool lastLineAfterSilence = false;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UploadFailure, ToolPrintsTheErrorAndExitsOne) {
    const FailureCase& c = GetParam();
    if (c.lastLineAfterSilence && test::UnderWine()) {
        GTEST_SKIP() << "Wine's pipes now and then lose the last line of a program that "
                        "writes it after a long silence and ends (README, Windows)";
    }
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start(
        QStringList{QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword} +
        c.simFlags));
    const ToolRun run = RunEspota(UploadArgs(sim, c.password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(HasLogLine(run.err, c.level, c.line)) << run.err.right(300).toStdString();
    EXPECT_TRUE(sim.WaitForTrace(c.simTrace)) << sim.Trace().toStdString();
    EXPECT_EQ(UploadCauseName(CauseOf(run)).toStdString(), UploadCauseName(c.cause).toStdString());
    EXPECT_EQ(sim.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, UploadFailure,
                         ::testing::Values(FailureCase{"wrong_password_classic",
                                                       {},
                                                       "nope",
                                                       "ERROR",
                                                       "Authentication Failed",
                                                       "OTA authentication failed",
                                                       UploadCause::AuthenticationFailed},
                                           FailureCase{"wrong_password_newer",
                                                       {"--auth", "newer"},
                                                       "nope",
                                                       "ERROR",
                                                       "Authentication Failed",
                                                       "OTA authentication failed",
                                                       UploadCause::AuthenticationFailed},
                                           FailureCase{
                                               "md5_mismatch",
                                               {"--corrupt-upload-at", "1000"},
                                               kPassword,
                                               "ERROR",
                                               "Error response from device",
                                               "OTA upload of 1616880 bytes: MD5 Check Failed",
                                               UploadCause::ImageRefused},
                                           FailureCase{"board_drops_mid_transfer",
                                                       {"--drop-upload-at", "500000"},
                                                       kPassword,
                                                       "ERROR",
                                                       "Error Uploading",
                                                       "TX 44 result \"BR\"",
                                                       UploadCause::ConnectionDropped},
                                           // The uploader waits its 10 s for the board.
                                           FailureCase{"board_never_connects_back",
                                                       {"--no-connect-back"},
                                                       kPassword,
                                                       "ERROR",
                                                       "No response from device",
                                                       "OTA connection back blocked",
                                                       UploadCause::BoardCannotConnectBack,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stalled board keeps the connection but takes nothing more: the uploader
// is left waiting, and only its end (here: killed) ends the transfer, which
// the board then reports as a failed update.
TEST(UploadFailure, StalledBoardWaitsUntilTheUploaderGoes) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword,
                           QStringLiteral("--stall-upload-at"), QStringLiteral("100000")}));
    QProcess uploader;
    uploader.start(QStringLiteral(QVB_ESPOTA), UploadArgs(sim));
    ASSERT_TRUE(uploader.waitForStarted());
    ASSERT_TRUE(sim.WaitForTrace(QStringLiteral("OTA upload stalled after ")))
        << sim.Trace().toStdString();
    // Longer than the board's own silence limit of three seconds.
    EXPECT_FALSE(sim.WaitForTrace(QStringLiteral("OTA transfer timed out"), 3500));
    EXPECT_EQ(uploader.state(), QProcess::Running);
    uploader.kill();
    uploader.waitForFinished();
    EXPECT_TRUE(sim.WaitForTrace(QStringLiteral("OTA connection lost")))
        << sim.Trace().toStdString();
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(UploadFailure, WrongPasswordShowsFailAfterAuthenticating) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(
        sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword}));
    const ToolRun run = RunEspota(UploadArgs(sim, QStringLiteral("nope")));
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("Sending invitation to 127.0.0.1 \nAuthenticating...FAIL\n")));
}

// A board whose image check fails after a good transfer: the MD5 matches, but
// the board refuses the image and answers with its error text.
TEST(UploadFailure, ImageTheBoardRefuses) {
    QByteArray image = QByteArray(64 * 1024, '\x11');
    image[0] = static_cast<char>(0xE9);
    const QString bad = WriteTempFile(QStringLiteral("bad.bin"), image);
    image[0] = 0x00;
    const QString noMagic = WriteTempFile(QStringLiteral("nomagic.bin"), image);
    for (const auto& [file, verdict] :
         {std::pair{bad, QStringLiteral("Could Not Activate The Firmware")},
          std::pair{noMagic, QStringLiteral("Wrong Magic Byte")}}) {
        BoardSim sim(BoardSim::Link::Tcp);
        ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password="),
                               QStringLiteral("--auth"), QStringLiteral("classic")}));
        const ToolRun run =
            RunEspota({QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                       QString::number(sim.OtaPort()), QStringLiteral("-f"), file});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(HasLogLine(run.err, QStringLiteral("ERROR"),
                               QStringLiteral("Error response from device")));
        EXPECT_EQ(CauseOf(run), UploadCause::ImageRefused);
        EXPECT_TRUE(sim.WaitForTrace(verdict)) << sim.Trace().toStdString();
    }
}

// Until the PC has joined the access point the board does not listen.
TEST(UploadFailure, BoardNotOnItsAccessPointNeverAnswers) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({}));
    QStringList args = UploadArgs(sim);
    args << QStringLiteral("-t") << QStringLiteral("0.05");
    const ToolRun run = RunEspota(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Sending invitation to 127.0.0.1 ..........\n")));
    EXPECT_TRUE(
        HasLogLine(run.err, QStringLiteral("ERROR"), QStringLiteral("No response from the ESP")));
    EXPECT_EQ(CauseOf(run), UploadCause::InvitationUnanswered);
}

}  // namespace
}  // namespace qvb::sim::testing
