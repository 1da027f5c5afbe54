/*
 * Runs the uploader as a real process against a simulated board and compares its exit code, its
 * error output and the board's own trace. Each upload test starts a BoardSim, builds a command
 * line around that simulator's OTA port, and reads the finished run from a ToolRun. The failure
 * tests also pass the captured output to the updater's diagnosis, so the uploader's wording and
 * the diagnosis that reads it are held together. The simulator has to be started before the
 * uploader runs, and trace lines that may arrive after the uploader has ended are waited for, not
 * just looked up.
 */
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ota/upload_diagnosis.h"
#include "ota/write_texts.h"
#include "tests/sim/sim_processes.h"
#include "tests/support/under_wine.h"

namespace qvb::sim::testing {
namespace {

// Serves as the board's password and as the default in UploadArgs, so a test that names no
// password logs in. Some tests also search the output for it to catch a leak, so it must not be a
// word the uploader prints anyway.
const QString kPassword = QStringLiteral("board-pass");
// 1,616,880 bytes in 1024-byte chunks.
const QString kDots = QString(1579, QLatin1Char('.'));

// The order matters to callers: the --auth entry sits at index 4, after -i, the address, -p and
// the port, and one test removes it by that index.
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
    // Only the error output differs from run to run; the other evidence is fixed. A difference in
    // the diagnosed cause therefore comes from the uploader's text alone.
    UploadEvidence evidence;
    evidence.output = {run.err};
    evidence.result = WriteResult::Timeout;
    evidence.uploaderRan = true;
    return DiagnoseUpload(evidence).cause;
}

// A log line of the uploader: "HH:MM:SS [LEVEL]: text".
bool HasLogLine(const QString& err, const QString& level, const QString& text) {
    // Without the multiline option ^ matches only at the very start of the output, so the group
    // also accepts a preceding newline. The text is escaped because messages such as "Waiting for
    // device..." contain dots, and the closing \n makes it run to the end of its line.
    const QRegularExpression line(QStringLiteral("(^|\\n)\\d\\d:\\d\\d:\\d\\d \\[%1\\]: %2\\n")
                                      .arg(level, QRegularExpression::escape(text)));
    return line.match(err).hasMatch();
}

// The parameter is the scheme name handed to the simulator's --auth. Instantiated cases run in the
// suite "Schemes/Upload", which keeps them apart from the plain TEST below that uses the bare
// suite name Upload.
class Upload : public ::testing::TestWithParam<const char*> {};

TEST_P(Upload, SucceedsWithEachAuthenticationScheme) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword,
                           QStringLiteral("--auth"), QLatin1String(GetParam())}));
    const ToolRun run = RunEspota(UploadArgs(sim));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole error output is compared, so any extra line fails the test. There is one dot per
    // chunk: 1578 full chunks make 1,615,872 bytes, and the remaining 1,008 bytes give the 1579th
    // dot.
    EXPECT_EQ(run.err, QStringLiteral("Sending invitation to 127.0.0.1 \nAuthenticating...OK\n"
                                      "Uploading") +
                           kDots + QStringLiteral("\n"));
    // The board reports the verdict on its link as a frame whose sum byte covers everything before
    // it: 02+00+44+02+4F+4B+03 = E5. The wait comes first because the frame may be traced after
    // the uploader has ended; the next check reads the trace without waiting.
    EXPECT_TRUE(sim.WaitForTrace(QStringLiteral("TX 44 result \"OK\" 02 00 44 02 4F 4B 03 E5 0D")));
    EXPECT_TRUE(sim.Trace().contains(QStringLiteral("OTA upload of 1616880 bytes: OK")));
    EXPECT_EQ(sim.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, Upload, ::testing::Values("classic", "newer", "newer-md5"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name, so "newer-md5" becomes "newer_md5".
                             return QString::fromLatin1(info.param)
                                 .replace(QLatin1Char('-'), QLatin1Char('_'))
                                 .toStdString();
                         });

TEST(Upload, WithoutPasswordTheBoardSaysOkAtOnce) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password="),
                           QStringLiteral("--auth"), QStringLiteral("classic")}));
    QStringList args = UploadArgs(sim);
    // Tied to the order in UploadArgs: indices 0 to 3 hold -i, the address, -p and the port. If an
    // argument is inserted before --auth, this index has to move with it.
    args.removeAt(4);  // no --auth
    args << QStringLiteral("-r");
    const ToolRun run = RunEspota(args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Authenticating")));
    // With -r the progress is a bar redrawn after a carriage return, so the output holds many
    // earlier states. Only the last one is compared: 60 equals signs at 100%.
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("\rUploading: [") + QString(60, QLatin1Char('=')) +
                                 QStringLiteral("] 100% Done...\n")))
        << run.err.right(120).toStdString();
}

// One fault on the board's side or in the password, with what must be seen of it in three places:
// the uploader's log line, the simulator's trace and the updater's diagnosis.
struct FailureCase {
    const char* name;
    QStringList simFlags;
    // What the uploader is given; the board itself is set to kPassword in every row, so "nope"
    // forces a mismatch.
    QString password;
    QString level;
    QString line;
    // Text the board's trace must contain. It tells apart faults for which the uploader prints the
    // same line, such as a dropped and a stalled transfer.
    QString simTrace;
    UploadCause cause;  // the updater's diagnosis of this output
    // The uploader's last line comes after 10 s of silence, right before it
    // ends; through a pipe under Wine that line is lost now and then (README).
    bool lastLineAfterSilence = false;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UploadFailure, ToolPrintsTheErrorAndExitsOne) {
    const FailureCase& c = GetParam();
    // Skipped before the simulator starts, so no time goes into the 10 s silence. The rows without
    // the flag still run under Wine.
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
    // Names are compared instead of enum values so that a mismatch prints two readable causes.
    EXPECT_EQ(UploadCauseName(CauseOf(run)).toStdString(), UploadCauseName(c.cause).toStdString());
    EXPECT_EQ(sim.Stop(), 0);
}

// The byte offsets 1000, 100000 and 500000 all lie inside the 1,616,880-byte image, so those
// faults strike during the transfer. The corrupted upload still runs to its full length and fails
// on the MD5, while the dropped and stalled ones both end in "Error Uploading".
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
                                           // Nothing acknowledged for 10 s ends the
                                           // upload, as with the public uploader.
                                           FailureCase{"board_stops_answering_mid_transfer",
                                                       {"--stall-upload-at", "100000"},
                                                       kPassword,
                                                       "ERROR",
                                                       "Error Uploading",
                                                       "OTA upload stalled after",
                                                       UploadCause::ConnectionDropped,
                                                       true},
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

TEST(UploadFailure, WrongPasswordShowsFailAfterAuthenticating) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(
        sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword}));
    const ToolRun run = RunEspota(UploadArgs(sim, QStringLiteral("nope")));
    // Checks the start of the output, which HasLogLine does not cover: FAIL has to stand on the
    // same line as "Authenticating...", before the error line.
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("Sending invitation to 127.0.0.1 \nAuthenticating...FAIL\n")));
}

// A board whose image check fails after a good transfer: the MD5 matches, but
// the board refuses the image and answers with its error text.
TEST(UploadFailure, ImageTheBoardRefuses) {
    // Both images are 64 KiB of filler and differ only in the first byte. 0xE9 is the magic byte
    // of an ESP image, so the first file gets past that check and is refused later, while the
    // second fails on the byte itself.
    QByteArray image = QByteArray(64 * 1024, '\x11');
    image[0] = static_cast<char>(0xE9);
    const QString bad = WriteTempFile(QStringLiteral("bad.bin"), image);
    image[0] = 0x00;
    const QString noMagic = WriteTempFile(QStringLiteral("nomagic.bin"), image);
    for (const auto& [file, verdict] :
         {std::pair{bad, QStringLiteral("Could Not Activate The Firmware")},
          std::pair{noMagic, QStringLiteral("Wrong Magic Byte")}}) {
        // A new simulator for each file, so the trace searched below cannot hold the verdict of
        // the previous round.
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
        // The uploader prints the same error line for both files; the reason for the refusal is
        // checked in the board's trace.
        EXPECT_TRUE(sim.WaitForTrace(verdict)) << sim.Trace().toStdString();
    }
}

// Until the PC has joined the access point the board does not listen.
TEST(UploadFailure, BoardNotOnItsAccessPointNeverAnswers) {
    BoardSim sim(BoardSim::Link::Tcp);
    // Started without --ap-up, so the simulated board is running but not listening for
    // invitations.
    ASSERT_TRUE(sim.Start({}));
    QStringList args = UploadArgs(sim);
    // The short timeout keeps the test quick, since the expected output shows ten dots of waiting
    // before the uploader gives up.
    args << QStringLiteral("-t") << QStringLiteral("0.05");
    const ToolRun run = RunEspota(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Sending invitation to 127.0.0.1 ..........\n")));
    EXPECT_TRUE(
        HasLogLine(run.err, QStringLiteral("ERROR"), QStringLiteral("No response from the ESP")));
    EXPECT_EQ(CauseOf(run), UploadCause::InvitationUnanswered);
}

// Input the uploader cannot use is refused with one line before the board
// hears anything.
struct BadInputCase {
    const char* name;
    QStringList args;  // beside -i 127.0.0.1 -p <board>
    // A fragment of the one line printed, in several rows the offending value itself, so the user
    // can see which argument was refused.
    const char* saying;
};
void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, OneLineExitOneAndTheBoardSeesNothing) {
    BoardSim sim(BoardSim::Link::Tcp);
    // The board is up and would react to an invitation, so a trace without "OTA" shows that none
    // arrived.
    ASSERT_TRUE(
        sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword}));
    const ToolRun run =
        RunEspota(QStringList{QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("-p"), QString::number(sim.OtaPort())} +
                  GetParam().args);
    EXPECT_EQ(run.exitCode, 1);
    // One newline in total means the refusal is a single line, with no usage text or progress
    // around it.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String(GetParam().saying))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(kPassword)) << run.err.toStdString();
    // Stopped before the trace is read, so that no later line can slip past the check.
    sim.Stop();
    EXPECT_FALSE(sim.Trace().contains(QStringLiteral("OTA"))) << sim.Trace().toStdString();
}

// The large file is 0x1E0001 bytes, one more than 0x1E0000 (1,966,080). Two rows pass the real
// password, which gives the leak check something to find. The rows are built when GoogleTest
// expands the table, so the temporary files are written before any test body runs.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    ::testing::Values(
        BadInputCase{"missing_file",
                     {QStringLiteral("--auth=") + kPassword, QStringLiteral("-f"),
                      QStringLiteral("/nonexistent/UOf.bin")},
                     "not found"},
        BadInputCase{"empty_file",
                     {QStringLiteral("-f"), WriteTempFile(QStringLiteral("empty.bin"), {})},
                     "is empty"},
        BadInputCase{"larger_than_the_partition",
                     {QStringLiteral("-f"),
                      WriteTempFile(QStringLiteral("large.bin"), QByteArray(0x1E0001, '\xE9'))},
                     "update partition"},
        BadInputCase{"host_port_not_a_number",
                     {QStringLiteral("-P"), QStringLiteral("40l23"), QStringLiteral("-f"),
                      DefaultImagePath()},
                     "40l23"},
        BadInputCase{"host_address_not_one",
                     {QStringLiteral("-I"), QStringLiteral("127.0.0.300"), QStringLiteral("-f"),
                      DefaultImagePath()},
                     "127.0.0.300"},
        BadInputCase{"unknown_option",
                     {QStringLiteral("--auth=") + kPassword, QStringLiteral("--no-such"),
                      QStringLiteral("-f"), DefaultImagePath()},
                     "no-such"}),
    [](const auto& info) { return std::string(info.param.name); });

// -d shows the options and the steps, but never the password.
TEST(UploadDebug, ShowsTheStepsAndNeverThePassword) {
    BoardSim sim(BoardSim::Link::Tcp);
    ASSERT_TRUE(
        sim.Start({QStringLiteral("--ap-up"), QStringLiteral("--ota-password"), kPassword}));
    const ToolRun run = RunEspota(UploadArgs(sim) << QStringLiteral("-d"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(kPassword)) << run.err.toStdString();
    // Each step must be a complete INFO line, but their order is not checked.
    for (const char* step : {"Upload size: 1616880", "Waiting for device...", "Success"}) {
        EXPECT_TRUE(HasLogLine(run.err, QStringLiteral("INFO"), QLatin1String(step))) << step;
    }
}

TEST(UploadCommandLine, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "--version"}) {
        // QProcess is used directly because the two output channels must be told apart: the text
        // belongs on standard output and standard error stays empty. No board is needed.
        QProcess p;
        p.start(QStringLiteral(QVB_ESPOTA), {QLatin1String(option)});
        // Also false when the program could not be started, so this one check covers both a failed
        // start and a hang.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << option;
        EXPECT_TRUE(p.readAllStandardError().isEmpty()) << option;
        EXPECT_TRUE(p.readAllStandardOutput().contains("espota")) << option;
    }
}

}  // namespace
}  // namespace qvb::sim::testing
