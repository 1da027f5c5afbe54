#include "ota/firmware_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "link/frame.h"
#include "ota/firmware_file.h"
#include "tests/ota/folder_probe.h"
#include "tests/ota/write_fixture.h"

namespace qvb {
namespace {

using test::ContainsInOrder;
using test::ToolStep;
using test::WriteFixture;

const QString kOkLine = "OK:ファームウェア書き込みが正常に完了しました。";
const QString kAbortLine = "NG:ファームウェアの書き込みを中止しました。";
const QString kRestartLine = "ソフトを再起動し、もう一度書き込みを行ってください。";
const QString kTimeoutLine = "NG:タイムアウトしました。";
const QString kRetryLine = "接続を確認し、もう一度書き込みを行ってください。";
const QString kNoAddressLine = "PC側IPアドレスの自動割付に失敗しました。";
const QString kSecurityLine = "PCのセキュリティ設定などを確認してください。";

// The mode found at start (3) written back, then the restart it calls for.

QList<NetworkAdapter> WifiWithAddress(const QString& address) {
    return {NetworkAdapter{"Wi-Fi", true, {address}}};
}

std::vector<ToolStep> WithOutput(QByteArray line, std::optional<sim::UploadOutcome> finish) {
    std::vector<ToolStep> steps = WriteFixture::Upload(finish);
    steps.insert(steps.begin() + 3, ToolStep{200, std::move(line), std::nullopt});
    return steps;
}

// --- every way a write that got past the confirmation ends ------------------

struct ResultCase {
    const char* label;
    std::function<void(WriteFixture&)> arrange;
    WriteResult result;
    QStringList lines;   // in this order (verdicts, always-shown and diagnostic)
    QStringList absent;  // nowhere in the log
    std::vector<bool> availability;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.label;
}

class WriteResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(WriteResultTest, EndsWithItsCodeAfterTheModeIsRestoredAndTheFileIsGone) {
    const ResultCase& c = GetParam();
    WriteFixture f;
    f.log.fDiagLog = 1;
    // Left over from an earlier write: each write starts afresh.
    f.state.uploaderReportedError = true;
    f.engine->fUpdateResult = 1;
    f.engine->fUpdateOK = 1;
    c.arrange(f);

    EXPECT_EQ(f.write.WriteFirmware(), c.result == WriteResult::Ok);

    ASSERT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{c.result});
    const test::ResultShown& shown = f.writeUi.shown.front();
    ASSERT_GE(shown.requestsBefore.size(), 2);
    EXPECT_EQ(shown.requestsBefore.mid(shown.requestsBefore.size() - 2), test::kRestoreRequests);
    EXPECT_FALSE(shown.firmwareFileExisted);
    EXPECT_EQ(shown.waitDialogsAlive, 0);
    EXPECT_EQ(f.SentRequests().size(), shown.requestsBefore.size());  // nothing sent after
    const QStringList log = f.logPane.Lines();
    EXPECT_TRUE(ContainsInOrder(log, c.lines)) << log.join('\n').toStdString();
    for (const QString& line : c.absent) {
        EXPECT_FALSE(log.join('\n').contains(line)) << line.toStdString();
    }
    EXPECT_EQ(f.availability, c.availability);
    EXPECT_EQ(f.ImageLeftoversBesideProgram(), QStringList());
    // The run time is logged after the result dialog, then the verdict.
    const qsizetype runTime = log.indexOf(QRegularExpression("^実行時間: \\d+ms$"));
    ASSERT_GE(runTime, 0);
    EXPECT_EQ(log.at(runTime + 1), c.result == WriteResult::Ok        ? kOkLine
                                   : c.result == WriteResult::Timeout ? kTimeoutLine
                                                                      : kAbortLine);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WriteResultTest,
    ::testing::Values(
        ResultCase{"board_ok",
                   [](WriteFixture&) {},
                   WriteResult::Ok,
                   {"OK: Program Update", "QVB-ROMVer : 1050QVB00", kOkLine},
                   {"NG: Program Update", kAbortLine},
                   {false}},
        ResultCase{"result_while_the_uploader_still_runs",
                   [](WriteFixture& f) {
                       f.runner.steps = WriteFixture::Upload(std::nullopt);
                       f.runner.steps.front().finish = WriteFixture::Good();
                       f.runner.steps.push_back({30000, "\r\n", std::nullopt});
                   },
                   WriteResult::Ok,
                   {"QVB-ROMVer : 1050QVB00", kOkLine},
                   {"NG: Time Over"},
                   {false}},
        // Given up at the deadline, the uploader's run still leaves the
        // board's verdict to be taken.
        ResultCase{"result_then_a_hung_uploader",
                   [](WriteFixture& f) { f.runner.hangUntilGivenUp = true; },
                   WriteResult::Ok,
                   {"OK: Program Update", "QVB-ROMVer : 1050QVB00", kOkLine},
                   {"NG: Time Over"},
                   {false}},
        ResultCase{"board_br",
                   [](WriteFixture& f) {
                       f.runner.steps = WriteFixture::Upload({{false, {}}});
                   },
                   WriteResult::Aborted,
                   {"NG: Program Update", kAbortLine, kRestartLine},
                   {"QVB-ROMVer", "OK: Program Update"},
                   {false}},
        ResultCase{"other_version_after_restart",
                   [](WriteFixture& f) {
                       f.runner.steps =
                           WriteFixture::Upload(sim::UploadOutcome{true, QByteArray("1050QVB01")});
                   },
                   WriteResult::Aborted,
                   {"QVB-ROMVer : 1050QVB01", "NG: Program Update", kAbortLine, kRestartLine},
                   {kOkLine},
                   {false}},
        ResultCase{"Error_in_the_output",
                   [](WriteFixture& f) {
                       f.runner.steps =
                           WithOutput("Error: short write, retrying\r\n", WriteFixture::Good());
                   },
                   WriteResult::Aborted,
                   {"Error: short write, retrying", "OK: Program Update", "NG: Program Update",
                    kAbortLine, kRestartLine},
                   {"QVB-ROMVer"},
                   {false}},
        ResultCase{"ERROR_with_an_address_on_the_boards_network",
                   [](WriteFixture& f) {
                       f.adapters = WifiWithAddress("192.168.0.12");
                       f.runner.steps =
                           WithOutput("[ERROR]: retrying chunk\r\n", WriteFixture::Good());
                   },
                   WriteResult::Aborted,
                   {"OK: Program Update", "NG: Program Update", kAbortLine, kRestartLine},
                   {kNoAddressLine, "QVB-ROMVer"},
                   {false}},
        ResultCase{"ERROR_without_an_address",
                   [](WriteFixture& f) {
                       f.adapters = WifiWithAddress("169.254.7.9");
                       f.runner.steps =
                           WithOutput("[ERROR]: No response from device\r\n", std::nullopt);
                   },
                   WriteResult::ToolError,
                   {"IPv4:169.254.7.9", kNoAddressLine, kSecurityLine, "", "NG: ERROR espota.exe",
                    kAbortLine},
                   {kRestartLine, "Program Update"},
                   {false}},
        ResultCase{"uploader_not_startable",
                   [](WriteFixture& f) { f.runner.startable = false; },
                   WriteResult::ToolError,
                   {"NG: ERROR espota.exe", kAbortLine},
                   {kRestartLine, "Program Update"},
                   {false}},
        ResultCase{"other_result_text",
                   [](WriteFixture& f) {
                       f.runner.steps = WriteFixture::Upload(std::nullopt);
                       f.host.Schedule(25000, [&f] {
                           f.port->Inject(link::BuildFrame(0, link::kResultText, "NG"));
                       });
                   },
                   WriteResult::Timeout,
                   {"NG: Time Over", kTimeoutLine, kRetryLine},
                   {"Program Update"},
                   {false, true}},
        ResultCase{"no_result_text",
                   [](WriteFixture& f) { f.runner.steps = WriteFixture::Upload(std::nullopt); },
                   WriteResult::Timeout,
                   {"NG: Time Over", kTimeoutLine, kRetryLine},
                   {"Program Update", kAbortLine},
                   {false, true}}),
    [](const auto& info) { return std::string(info.param.label); });

// After a time-out the user may write again: nothing of the first write
// decides the second.
TEST(FirmwareWrite, SecondWriteAfterATimeOutSucceeds) {
    WriteFixture f;
    f.runner.steps = WriteFixture::Upload(std::nullopt);
    EXPECT_FALSE(f.write.WriteFirmware());
    f.runner.steps = WriteFixture::Upload(WriteFixture::Good());
    EXPECT_TRUE(f.write.WriteFirmware());
    EXPECT_EQ(f.writeUi.answers.results,
              (std::vector<WriteResult>{WriteResult::Timeout, WriteResult::Ok}));
    EXPECT_EQ(f.availability, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(f.SentRequests().count("0B 02 01"), 2);
    EXPECT_EQ(f.state.RomVersion, "1050QVB00");
}

// The board's "OK" leads to a restart and the version read back; the
// restore follows.
TEST(FirmwareWrite, SuccessRestartsReadsBackAndRestores) {
    WriteFixture f;
    ASSERT_TRUE(f.write.WriteFirmware());
    const QStringList after = f.RequestsSince(f.runner.startedAtMs);
    EXPECT_EQ(after, (QStringList{"0A", "93", "90"} + test::kRestoreRequests));
    EXPECT_EQ(f.state.RomVersion, "1050QVB00");
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);
}

// The restart after the verdict waits CHK_QVB_TIME for its acknowledgement;
// the one after the restore waits 2000 ms.
TEST(FirmwareWrite, RestartWaitsCheckTimeAfterTheVerdictAndTwoSecondsAfterTheRestore) {
    sim::Scenario s;
    s.nackFor[0x0A] = 0x44;
    WriteFixture f(s);
    f.state.settings.boardWaitMs = 7000;
    EXPECT_FALSE(f.write.WriteFirmware());
    const uint64_t verdictRestart = *f.SentAtFirst("0A", f.runner.startedAtMs);
    EXPECT_EQ(*f.SentAtFirst("93", verdictRestart) - verdictRestart, 7000u);
    const uint64_t restoreRestart = *f.SentAtFirst("0A", *f.SentAtFirst("01 03 00"));
    EXPECT_EQ(f.SentAt().back(), restoreRestart);
    EXPECT_EQ(f.host.ElapsedMs() - restoreRestart, 2000u);
    EXPECT_TRUE(f.logPane.Lines().contains("QVB-ROMVer : 1040QVB00"));  // never restarted
    EXPECT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{WriteResult::Aborted});
}

// An "Error" in the uploader's output does not keep the write from reading
// the board back after its "OK"; it only decides the verdict.
TEST(FirmwareWrite, ErrorWordStillReadsTheVersionBack) {
    WriteFixture f;
    f.runner.steps = WithOutput("Error: x\r\n", WriteFixture::Good());
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_EQ(f.RequestsSince(f.runner.startedAtMs),
              (QStringList{"0A", "93", "90"} + test::kRestoreRequests));
    EXPECT_EQ(f.state.RomVersion, "1050QVB00");
    EXPECT_TRUE(f.state.uploaderReportedError);
}

// --- the write as the board sees it -----------------------------------------

TEST(FirmwareWrite, RequestsUpToTheUploader) {
    WriteFixture f;
    f.write.WriteFirmware();
    const QStringList sent = f.SentRequests();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 2), (QStringList{"03 71", "0B 02 01"}));
    // Status requests until the board reports the PC joined (1500 ms after 0B).
    const QStringList before = sent.mid(2, sent.indexOf("0A") - 2);
    EXPECT_GE(before.size(), 2);
    EXPECT_EQ(before, QStringList(before.size(), "00"));
    EXPECT_LT(f.SentAt()[static_cast<size_t>(sent.indexOf("0A")) - 1], f.runner.startedAtMs);
}

TEST(FirmwareWrite, UploaderRunsWithTheWriteCommandOffAndTheWaitDialogShown) {
    WriteFixture f;
    std::vector<bool> availability;
    bool dialogShown = false;
    QString step;
    f.runner.onStart = [&] {
        availability = f.availability;
        dialogShown = f.waits.record.shown;
        step = f.waits.record.stepText;
    };
    ASSERT_TRUE(f.write.WriteFirmware());
    EXPECT_EQ(availability, std::vector<bool>{false});
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(step, "------- WiFi OTA Mode ----------");
    EXPECT_FALSE(f.waits.record.shown);
}

TEST(FirmwareWrite, UploaderGetsTheBoardAddressAndTheImage) {
    WriteFixture f;
    f.write.WriteFirmware();
    ASSERT_EQ(f.runner.commands.size(), 1u);
    const ToolCommand& command = f.runner.commands.front();
    EXPECT_EQ(command.program, WriteFixture::kEspota);
    EXPECT_EQ(command.arguments,
              (QStringList{"-i", "192.168.4.1", "-p", "3232",
                           "--auth=" + WriteFixture::kOtaPassword, "-f", f.runner.FirmwarePath()}));
    EXPECT_EQ(f.runner.firmwareAtStart, f.FirmwareImage());
    EXPECT_EQ(f.runner.firmwareAtStart.size(), 1616880);
    EXPECT_EQ(f.state.WiFi_AP.OTAPort, 3232);
    EXPECT_EQ(f.state.settings.progMode, 1);
}

// The board reports its own port with the access point; the uploader always
// gets 3232.
TEST(FirmwareWrite, UploaderPortIsAlways3232) {
    sim::Scenario s;
    s.otaPort = 8266;
    WriteFixture f(s);
    f.write.WriteFirmware();
    ASSERT_EQ(f.runner.commands.size(), 1u);
    EXPECT_TRUE(f.logPane.Lines().contains("Port: 8266"));
    EXPECT_EQ(f.runner.commands.front().arguments.mid(2, 2), (QStringList{"-p", "3232"}));
}

TEST(FirmwareWrite, ConfirmationShowsTheAccessPointAndItsPassword) {
    sim::Scenario s;
    s.apName = "ESP1";
    WriteFixture f(s);
    f.write.WriteFirmware();
    ASSERT_EQ(f.writeUi.answers.questions.size(), 1u);
    EXPECT_EQ(f.writeUi.answers.questions[0].apName, "ESP1");
    EXPECT_EQ(f.writeUi.answers.questions[0].apPassword, WriteFixture::kApPassword);
}

// --- timing -----------------------------------------------------------------

// The uploader's deadline runs from its start: a long uploader run eats into
// the wait for the board's verdict.
TEST(FirmwareWrite, NoVerdictEndsAtTheDeadlineCountedFromTheUploaderStart) {
    WriteFixture f;
    f.state.settings.uploadWaitMs = 60000;
    f.runner.steps = {{20000, "Uploading: []\r\n", std::nullopt}};
    EXPECT_FALSE(f.write.WriteFirmware());
    ASSERT_EQ(f.timedWaits.createdAtMs.size(), 2u);
    const uint64_t start = f.timedWaits.createdAtMs[1];
    EXPECT_LE(f.runner.startedAtMs - start, 2u);
    EXPECT_EQ(f.SentAtFirst("01 03 00", start), start + 60000);
    EXPECT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{WriteResult::Timeout});
}

// --- when the uploader is given up ------------------------------------------

// The uploader's talk up to its first progress dot, 300 ms in all.
std::vector<ToolStep> UpToTheDots() {
    return {{100, "Sending invitation to 192.168.4.1 \r\n", std::nullopt},
            {100, "Authenticating...OK\r\n", std::nullopt},
            {100, "Uploading: [", std::nullopt}};
}

// A dot every 2 s for dotsMs, then the end of the line and the board's report.
std::vector<ToolStep> Dots(int dotsMs, std::optional<sim::UploadOutcome> finish) {
    std::vector<ToolStep> steps = UpToTheDots();
    for (int at = 2000; at <= dotsMs; at += 2000) {
        steps.push_back({2000, ".", std::nullopt});
    }
    if (finish) {
        steps.push_back({100, "]\r\n", finish});
    }
    return steps;
}

struct StallCase {
    const char* label;
    int progWaitMs;
    std::vector<ToolStep> steps;
    bool hang;  // after the steps, silent until given up
    // Stopped this long after the uploader started (silence) or after the
    // deadline's start (ceiling); none: it came to its end.
    std::optional<uint64_t> stoppedAfterStartMs;
    std::optional<uint64_t> stoppedAfterDeadlineStartMs;
    WriteResult result;
    QString cause;  // the first line under the result, empty: none
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.label;
}

class UploaderStallTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(UploaderStallTest, OnlySilenceOrTheCeilingStopsTheUploader) {
    const StallCase& c = GetParam();
    WriteFixture f;
    f.state.settings.uploadWaitMs = c.progWaitMs;
    f.runner.steps = c.steps;
    f.runner.hangUntilGivenUp = c.hang;
    f.write.WriteFirmware();
    EXPECT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{c.result});
    ASSERT_EQ(f.timedWaits.createdAtMs.size(), 2u);
    const uint64_t deadlineStart = f.timedWaits.createdAtMs[1];
    if (c.stoppedAfterStartMs) {
        ASSERT_TRUE(f.runner.gaveUpAtMs);
        EXPECT_EQ(*f.runner.gaveUpAtMs, f.runner.startedAtMs + *c.stoppedAfterStartMs);
    } else if (c.stoppedAfterDeadlineStartMs) {
        ASSERT_TRUE(f.runner.gaveUpAtMs);
        EXPECT_EQ(*f.runner.gaveUpAtMs, deadlineStart + *c.stoppedAfterDeadlineStartMs);
    } else {
        EXPECT_FALSE(f.runner.gaveUpAtMs) << *f.runner.gaveUpAtMs;
    }
    // A transfer that fell silent stopped moving; one stopped at the ceiling
    // was still going, so what is missing is the result.
    ASSERT_EQ(f.writeUi.details.size(), 1u);
    EXPECT_EQ(f.writeUi.details.front().value(0), c.cause);
}

const QString kStalled = QStringLiteral("原因: 転送中にI/Fボードとの通信が途絶えました。");

// Stall time 20 s, twice the uploader's own wait for each reply; ceiling five
// Prog_WAIT_TIMEs.
INSTANTIATE_TEST_SUITE_P(
    Rule, UploaderStallTest,
    ::testing::Values(
        // 1.6 MB over a weak access point: 90 s of dots, Prog_WAIT_TIME 60 s.
        StallCase{"dots_every_2s_for_90s",
                  60000,
                  Dots(90000, WriteFixture::Good()),
                  false,
                  std::nullopt,
                  std::nullopt,
                  WriteResult::Ok,
                  {}},
        StallCase{"silent_from_the_first_dot_on", 60000, UpToTheDots(), true, 300 + 20000,
                  std::nullopt, WriteResult::Timeout, kStalled},
        StallCase{"silent_after_40s_of_dots", 60000, Dots(40000, std::nullopt), true,
                  300 + 40000 + 20000, std::nullopt, WriteResult::Timeout, kStalled},
        StallCase{"dots_past_the_ceiling", 10000, Dots(80000, WriteFixture::Good()), false,
                  std::nullopt, 5 * 10000, WriteResult::Timeout,
                  "原因: 時間内にI/Fボードから書き込み結果が届きませんでした。"}),
    [](const auto& info) { return std::string(info.param.label); });

// An uploader that ran past Prog_WAIT_TIME still leaves the board a moment
// to report (the 90 s row above takes its verdict); silence is a time-out.
TEST(FirmwareWrite, MissingVerdictAfterALongUploadIsATimeOutAfterTheGrace) {
    WriteFixture f;
    f.state.settings.uploadWaitMs = 10000;
    f.runner.steps = Dots(20000, std::nullopt);
    f.runner.steps.push_back({100, "]\r\n", std::nullopt});
    f.write.WriteFirmware();
    const uint64_t uploaderEnd = f.runner.startedAtMs + 300 + 20000 + 100;
    EXPECT_EQ(f.SentAtFirst("01 03 00", uploaderEnd), uploaderEnd + 2000);
    EXPECT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{WriteResult::Timeout});
}

// The system ends the program: the uploader is stopped at once, the mode
// goes back, the file goes, and no result is shown.
TEST(FirmwareWrite, StopDuringTheUploadEndsAtOnceWithoutAResult) {
    WriteFixture f;
    f.runner.steps = Dots(30000, WriteFixture::Good());
    f.runner.onStart = [&f] { f.host.Schedule(5000, [&f] { f.state.stopRequested = true; }); };
    EXPECT_FALSE(f.write.WriteFirmware());
    ASSERT_TRUE(f.runner.gaveUpAtMs);
    EXPECT_EQ(*f.runner.gaveUpAtMs, f.runner.startedAtMs + 5000);
    EXPECT_EQ(f.RequestsSince(*f.runner.gaveUpAtMs), test::kRestoreRequests);
    EXPECT_EQ(f.SentAtFirst("01 03 00", *f.runner.gaveUpAtMs), *f.runner.gaveUpAtMs);
    EXPECT_TRUE(f.writeUi.answers.results.empty());
    EXPECT_EQ(f.ImageLeftoversBesideProgram(), QStringList());
    EXPECT_TRUE(ContainsInOrder(f.logPane.Lines(), {kAbortLine, kRestartLine}))
        << f.logPane.Lines().join('\n').toStdString();
}

TEST(FirmwareWrite, StopDuringTheConnectionWaitEndsWithoutTheUploader) {
    sim::Scenario s;
    s.neverJoined = true;
    WriteFixture f(s);
    f.host.Schedule(3000, [&f] { f.state.stopRequested = true; });
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_TRUE(f.runner.commands.empty());
    EXPECT_TRUE(f.writeUi.answers.results.empty());
    const QStringList requests = f.SentRequests();
    EXPECT_EQ(requests.mid(requests.size() - 2), test::kRestoreRequests);
    EXPECT_LT(f.host.ElapsedMs(), 3000u + 2 * 2000u + 1000u);
}

// --- the wait dialog during the upload --------------------------------------

TEST(FirmwareWrite, WaitDialogShowsTheStepTheDotsAndTheUploadPercentage) {
    WriteFixture f;
    const int chunks = (1616880 + 1023) / 1024;
    std::vector<ToolStep> steps = {{300, "Sending invitation to 192.168.4.1 \r\n", std::nullopt},
                                   {100, "Uploading: [", std::nullopt}};
    for (int i = 0; i < chunks; ++i) {
        steps.push_back({5, ".", std::nullopt});
    }
    steps.push_back({5, "]\r\n", WriteFixture::Good()});
    f.runner.steps = steps;
    ASSERT_TRUE(f.write.WriteFirmware());

    const auto& r = f.waits.record;
    EXPECT_EQ(r.created, 2);
    EXPECT_EQ(r.alive, 0);
    const QStringList calls = r.calls.mid(r.calls.lastIndexOf("create"));
    EXPECT_EQ(calls.mid(0, 7),
              (QStringList{"create", "button off", "progress off", "caption しばらくお待ちください",
                           "step ------- WiFi OTA Mode ----------", "writing", "show"}));
    EXPECT_EQ(calls.mid(calls.size() - 2), (QStringList{"close", "destroy"}));
    EXPECT_TRUE(calls.contains("dots ・　　"));
    EXPECT_TRUE(calls.contains("dots ・・・"));
    EXPECT_TRUE(calls.contains("dots 　　・"));
    EXPECT_TRUE(f.status.isEmpty());

    std::vector<int> percents;
    for (const QString& call : calls) {
        if (call.startsWith("percent ")) {
            percents.push_back(call.mid(8).toInt());
        }
    }
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 0);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    // 100 only once the last chunk's dot is in.
    EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 2);  // last dot and "]\r\n"
    EXPECT_EQ(percents[percents.size() - 3], 99);
}

// --- writes that end early or before the uploader ----------------------------

TEST(FirmwareWrite, CancelEndsWithARestartAndAPauseOnly) {
    WriteFixture f;
    f.log.fDiagLog = 1;
    f.writeUi.answers.confirm = false;
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_EQ(f.SentRequests(), (QStringList{"03 71", "0B 02 01", "0A"}));
    const uint64_t restartSent = f.SentAt().back();
    // The restart is acknowledged within one receive tick, then the pause.
    EXPECT_GE(f.host.ElapsedMs() - restartSent, 2000u);
    EXPECT_LE(f.host.ElapsedMs() - restartSent, 2050u);
    EXPECT_TRUE(f.writeUi.answers.results.empty());
    EXPECT_TRUE(f.runner.commands.empty());
    EXPECT_EQ(f.waits.record.created, 0);
    EXPECT_TRUE(f.availability.empty());
    EXPECT_FALSE(f.logPane.Lines().join('\n').contains("実行時間"));
    EXPECT_EQ(f.ImageLeftoversBesideProgram(), QStringList());
}

TEST(FirmwareWrite, NoAccessPointAnswerEndsBeforeTheQuestion) {
    sim::Scenario s;
    s.nackFor[0x03] = 0x44;
    WriteFixture f(s);
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_EQ(f.SentRequests(), (QStringList{"03 71", "0A"}));
    EXPECT_TRUE(f.logPane.Lines().contains("NG"));
    EXPECT_TRUE(f.writeUi.answers.questions.empty());
    EXPECT_TRUE(f.writeUi.answers.results.empty());
    EXPECT_GE(f.host.ElapsedMs() - f.SentAt().back(), 2000u);
}

TEST(FirmwareWrite, PcThatNeverJoinsEndsAsATimeOutWithTheModeRestored) {
    sim::Scenario s;
    s.neverJoined = true;
    WriteFixture f(s);
    f.state.settings.connectWaitMs = 15000;
    EXPECT_FALSE(f.write.WriteFirmware());
    EXPECT_TRUE(f.runner.commands.empty());
    ASSERT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{WriteResult::Timeout});
    const test::ResultShown& shown = f.writeUi.shown.front();
    EXPECT_EQ(shown.requestsBefore.mid(shown.requestsBefore.size() - 2), test::kRestoreRequests);
    EXPECT_FALSE(shown.firmwareFileExisted);
    const QStringList log = f.logPane.Lines();
    EXPECT_TRUE(ContainsInOrder(log, {"Not Connection", kTimeoutLine, kRetryLine}));
    EXPECT_FALSE(log.join('\n').contains("Connection: "));
    // The wait ran its full time: the last status request went out after it.
    const uint64_t firstStatus = *f.SentAtFirst("00");
    const uint64_t restore = *f.SentAtFirst("01 03 00");
    EXPECT_GE(restore - firstStatus, 15000u);
    EXPECT_LE(restore - firstStatus, 15000u + 2600u);
    EXPECT_EQ(f.waits.record.created, 1);
}

// The image the uploader reads is the one checked: it is written into a new
// folder that only this user may enter, and what lies at the path older
// versions used is never sent. On Windows the file is also held so that
// nothing can rename another over it while the uploader runs.
TEST(FirmwareWrite, UploaderReadsTheCheckedImageFromAPrivateFolderOfItsOwn) {
    WriteFixture f;
    QDir().mkpath(QFileInfo(f.FirmwarePathBesideProgram()).path());
    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath("foreign.bin");
    const auto plantForeign = [&foreign] {
        QFile file(foreign);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(200 * 1024, 'F')) > 0;
    };
    ASSERT_TRUE(plantForeign());
    ASSERT_TRUE(QFile::rename(foreign, f.FirmwarePathBesideProgram()));
    QFileDevice::Permissions folderAccess;
    f.runner.onStart = [&] {
        const QString uploaded = QDir::fromNativeSeparators(f.runner.FirmwarePath());
        folderAccess = QFileInfo(QFileInfo(uploaded).path()).permissions();
        // A watcher renames another image over "UOf.bin" after the check.
        ASSERT_TRUE(plantForeign());
        EXPECT_TRUE(QFile::rename(foreign, f.FirmwarePathBesideProgram()));
        if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows) {
            ASSERT_TRUE(plantForeign());
            EXPECT_FALSE(QFile::rename(foreign, uploaded));
            EXPECT_FALSE(QFile::remove(uploaded));
        }
    };
    ASSERT_TRUE(f.write.WriteFirmware());
    const QString uploaded = QDir::fromNativeSeparators(f.runner.FirmwarePath());
    EXPECT_EQ(QFileInfo(uploaded).dir().dirName().left(4), "UOf-");
    EXPECT_EQ(QFileInfo(uploaded).dir().absolutePath(),
              QFileInfo(f.FirmwarePathBesideProgram()).path() + "/" +
                  QFileInfo(uploaded).dir().dirName());
    EXPECT_EQ(f.runner.firmwareAtStart, f.FirmwareImage());
    if (QOperatingSystemVersion::currentType() != QOperatingSystemVersion::Windows) {
        EXPECT_EQ(
            folderAccess & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The planted image is not ours to remove: it arrived after the write began.
    EXPECT_EQ(f.ImageLeftoversBesideProgram(), QStringList{"UOf.bin"});
}

TEST(FirmwareWrite, RefusedRestoreIsNotFollowedByARestart) {
    sim::Scenario s;
    s.nackFor[0x01] = 0x44;
    WriteFixture f(s);
    ASSERT_TRUE(f.write.WriteFirmware());
    EXPECT_EQ(f.SentRequests().last(), "01 03 00");
    EXPECT_EQ(f.writeUi.shown.front().requestsBefore.last(), "01 03 00");
}

// Both times run on the write's stopwatch from the user's OK: the connection
// time when the board reports the PC joined (1500 ms after the prepare
// request, seen at the next status request), the run time once the result
// dialog is closed.
TEST(FirmwareWrite, ConnectionAndRunTimeCountFromTheConfirmation) {
    WriteFixture f;
    f.log.fDiagLog = 1;
    f.writeUi.resultDialogMs = 4000;
    ASSERT_TRUE(f.write.WriteFirmware());
    const QStringList log = f.logPane.Lines();
    const qsizetype connection = log.indexOf(QRegularExpression("^Connection: \\d+ms$"));
    ASSERT_GE(connection, 0) << log.join('\n').toStdString();
    const int connectionMs = log.at(connection).mid(12).chopped(2).toInt();
    EXPECT_GE(connectionMs, 1500);
    EXPECT_LE(connectionMs, 1500 + 600);
    const QString runTime =
        QStringLiteral("実行時間: %1ms").arg(f.host.ElapsedMs() - f.writeUi.answeredAtMs);
    EXPECT_TRUE(log.contains(runTime)) << log.join('\n').toStdString();
}

// --- where the image goes ----------------------------------------------------

// Points the per-user folders at a temporary folder for one test.
class ScopedHome {
public:
    explicit ScopedHome(const QString& dir)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", dir.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir + "/.config").toLocal8Bit());
    }
    ~ScopedHome() {
        qputenv("HOME", home_);
        if (config_.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", config_);
        }
    }

private:
    QByteArray home_;
    QByteArray config_;
};

TEST(FirmwareWrite, ModeZeroPutsTheImageUnderTheRoamingFolderAndDeletesIt) {
    QTemporaryDir home;
    ScopedHome scoped(home.path());
    WriteFixture f;
    f.state.settings.firmwareFolderMode = 0;
    ASSERT_TRUE(f.write.WriteFirmware());
    // The temporary home redirects the roaming folder where the XDG rules
    // apply; Windows keeps its own (%APPDATA%).
    const QString roaming =
        QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA", home.path() + "/.config"));
    const QString folder = roaming + "/vornex/updater";
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(folder) +
                                   "/UOf-[A-Za-z0-9]{6}/UOf\\.bin$")
                    .match(QDir::fromNativeSeparators(f.runner.FirmwarePath()))
                    .hasMatch())
        << f.runner.FirmwarePath().toStdString();
    EXPECT_EQ(f.runner.firmwareAtStart, f.FirmwareImage());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(f.writeUi.shown.front().firmwareFileExisted);
    EXPECT_EQ(f.ImageLeftoversBesideProgram(), QStringList());
}

// An image that cannot be saved ends the write as aborted before the
// uploader, as the connection's failure does ("Not Connection"), with a cause
// naming what could not be written and why, and the folder to look at.
struct ImageNotSavedCase {
    const char* name;
    // Arranges the failure in the fixture and returns the folder the cause
    // names; empty skips the case where the failure cannot be made here.
    std::function<QString(WriteFixture&, const QString& roaming)> arrange;
};

class ImageNotSavedTest : public ::testing::TestWithParam<ImageNotSavedCase> {};

TEST_P(ImageNotSavedTest, EndsAbortedWithACauseNamingWhatCouldNotBeWritten) {
    QTemporaryDir home;
    ScopedHome scoped(home.path());
    const QString roaming =
        QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA", home.path() + "/.config"));
    WriteFixture f;
    const QString folder = GetParam().arrange(f, roaming);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "this user may write to any folder";
    }
    EXPECT_FALSE(f.write.WriteFirmware());
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QFileInfo(folder).isFile()) {
        QFile::remove(folder);  // on Windows it is the user's own application-data folder
    }
    EXPECT_TRUE(f.runner.commands.empty());
    ASSERT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{WriteResult::Aborted});
    ASSERT_EQ(f.writeUi.details.size(), 1u);
    const QStringList& detail = f.writeUi.details.front();
    ASSERT_EQ(detail.size(), 2);
    EXPECT_TRUE(detail[0].startsWith("原因: 書き込むファームウェアのファイル「" +
                                     QDir::toNativeSeparators(folder)))
        << detail[0].toStdString();
    // The system's reason closes the sentence.
    EXPECT_TRUE(QRegularExpression("」を保存できませんでした（.+）。$").match(detail[0]).hasMatch())
        << detail[0].toStdString();
    EXPECT_TRUE(detail[1].startsWith("対処: エクスプローラーでフォルダー「" +
                                     QDir::toNativeSeparators(folder) + "」"))
        << detail[1].toStdString();
    EXPECT_TRUE(ContainsInOrder(f.logPane.Lines(), {"Not Connection", kAbortLine, detail[0]}))
        << f.logPane.Lines().join('\n').toStdString();
    EXPECT_EQ(f.ImageLeftoversBesideProgram(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ImageNotSavedTest,
    ::testing::Values(ImageNotSavedCase{"FileWhereTheFolderGoes",
                                        [](WriteFixture& f, const QString& roaming) {
                                            f.state.settings.firmwareFolderMode = 0;
                                            const QString folder = roaming + "/vornex/updater";
                                            QDir().mkpath(roaming + "/vornex");
                                            QFile planted(folder);
                                            return planted.open(QIODevice::WriteOnly) ? folder
                                                                                      : QString();
                                        }},
                      ImageNotSavedCase{"ReadOnlyFolder",
                                        [](WriteFixture& f, const QString&) {
                                            const QString folder =
                                                QFileInfo(f.FirmwarePathBesideProgram()).path();
                                            QDir().mkpath(folder);
                                            QFile::setPermissions(
                                                folder,
                                                QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                                            return test::CanCreateFileIn(folder) ? QString()
                                                                                 : folder;
                                        }},
                      ImageNotSavedCase{"ImageUnreadable",
                                        [](WriteFixture& f, const QString&) {
                                            f.deps.firmwareResource = ":/firmware/none";
                                            return QFileInfo(f.FirmwarePathBesideProgram()).path();
                                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder planted at "UOf.bin", where older versions wrote the image, is in
// no write's way.
TEST(FirmwareWrite, AFolderAtTheOldImagePathIsLeftAloneAndNotInTheWay) {
    WriteFixture f;
    ASSERT_TRUE(QDir().mkpath(f.FirmwarePathBesideProgram()));
    ASSERT_TRUE(f.write.WriteFirmware());
    EXPECT_EQ(f.runner.firmwareAtStart, f.FirmwareImage());
    EXPECT_TRUE(QFileInfo(f.FirmwarePathBesideProgram()).isDir());
}

// --- secrets -----------------------------------------------------------------

TEST(FirmwareWrite, PasswordsNeverReachTheLog) {
    WriteFixture f;
    f.log.fDiagLog = 1;
    f.engine->fDebugLog = 1;
    ASSERT_TRUE(f.write.WriteFirmware());
    const QString log = f.logPane.Lines().join('\n');
    EXPECT_FALSE(log.contains(WriteFixture::kOtaPassword));
    EXPECT_FALSE(log.contains(WriteFixture::kApPassword));
    const QString logged = "\"" + WriteFixture::kEspota +
                           "\" -i 192.168.4.1 -p 3232 --auth=" + "******** -f \"" +
                           f.runner.FirmwarePath() + "\"";
    EXPECT_TRUE(f.logPane.Lines().contains(logged)) << log.toStdString();
    // The uploader itself gets the real one.
    EXPECT_TRUE(
        f.runner.commands.front().arguments.contains("--auth=" + WriteFixture::kOtaPassword));
}

TEST(FirmwareWrite, CommandIsLoggedOnlyWithDiagnosticLogging) {
    WriteFixture f;
    ASSERT_TRUE(f.write.WriteFirmware());
    EXPECT_FALSE(f.logPane.Lines().join('\n').contains("--auth="));
}

}  // namespace
}  // namespace qvb
