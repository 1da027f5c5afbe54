// Faults during a write, run end to end: the real updater under Xvfb, the
// board simulator and our uploader. Whatever goes wrong, the updater
// must not crash or outlast its time-outs, must try to put the board's mode
// back, must not leave the firmware file behind, must leave the settings
// file as it was, and must tell the user what happened.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

#include <algorithm>
#include <iostream>
#include <string>

#include "updater_session.h"

namespace qvb::e2e {
namespace {

// Short waits keep the matrix quick; the upload itself takes about 1.5 s.
constexpr int kProgWaitMs = 8000;
constexpr int kConnectWaitMs = 6000;
// Slack over a time-out for the restore requests (2 s each) and the polling.
constexpr int kSlackMs = 7000;
// A failing board check: four requests of CHK_QVB_TIME (3 s), two settling
// pauses of 1 s, and the close's restore.
constexpr int kFailedStartupMs = 4 * 3000 + 2 * 1000 + kSlackMs;

// The settings file exactly as the updater saves it after a healthy run, so
// that any change it makes shows up byte for byte. `extra` goes between the
// two sections (foreign lines the updater must carry along).
QByteArray SavedForm(const QByteArray& rigKeys, const QByteArray& extra) {
    return rigKeys +
           "ComPort=1\nComSpeed=4\nParity=0\nUseUSB=0\nTCPPort=9004\nfTCPServer=1\n"
           "TCPServPort=9005\nTCPServAddr=192.168.0.1\nfNoVerCheck=0\nSPISpeed=1\nSPIMode=1\n"
           "ProgMode=1\nUploadSpeed=5\nProgAddr1=65536\nProgAddr2=32768\nSpiffSOffset=0\n"
           "fBoot=0\nOldDousaMode=3\nSelectModel=1\nUSBchange=1\n" +
           extra +
           "[ComDebug]\nPort=1\nBaudRate=115200\nParityBits=0\nByteSize=8\nStopBits=0\n"
           "FlowCont=0\nIDNo=0\nfDispCont1=1\nMAX_REC_NO=200\n";
}

// Lines no settings reader expects, which must come out as they went in.
QByteArray CorruptLines() {
    QByteArray junk("no equals sign here\r\n=value without a key\n[Option\n");
    junk += QByteArray("\x00\x01\x02\xFF\xFE binary\n", 14);
    junk += "\xE3\x81\x82\xE3 cut UTF-8\n[Option]\nCHK_QVB_TIME_x=1\r";
    return junk + "\n[]\n;" + QByteArray(300, '=') + "\n";
}

// Some 24 MB of foreign lines, with one line of 1 MB.
QByteArray HugeLines() {
    QByteArray huge = "[Huge]\n";
    const QByteArray line = ";" + QByteArray(98, 'x') + "\n";
    for (int i = 0; i < 230000; ++i) {
        huge += line;
    }
    return huge + "long=" + QByteArray(1 << 20, 'y') + "\n";
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The mode word 3 sent towards the board, seen on the updater's side.
const QString kRestoreSent = QStringLiteral("qvb.link: send: 02 \\S\\S 45 03 01 03 00 ");

enum class Inject {
    Nothing,
    KillBoard,
    KillUploader,
    FreezeUploader,  // SIGSTOP: alive, but silent for good
    CloseBox,        // WM_DELETE_WINDOW to the main window
    Sigterm,         // to the updater
    SigintToCli,     // Ctrl+C to qvb-write-cli
    SigtermToCli,    // a service manager's stop to qvb-write-cli
};

// What a case expects of the board after the run.
enum class BoardEnd {
    Restored,   // the board took the mode back: mode 3 at the end
    Attempted,  // the link was gone: the restore was sent, the board never heard it
    Untouched,  // its mode was never read, so none was switched or written back
};

struct FaultCase {
    const char* name;
    QStringList boardFlags;
    QMap<QString, QString> settings;
    QString mounts;              // commands in the updater's own mount namespace
    QByteArray foreignSettings;  // lines added to the settings file
    Inject inject;               // done once the board sees the uploader's invitation
    int resultCode;              // page of the result dialog; -1: start-up fails, no write
    QString userSees;            // part of the last message or log line the user reads
    BoardEnd boardEnd;
    int timeLimitMs;  // the user's OK (or the start) to the result (or the exit)
    // The board's trace line the injection waits for; empty: the board holds
    // the upload (--stall-upload-at), or for signals: ready and idle.
    QString when = {};
    QString cause = {};  // start of the cause line the write names, if any
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
    return info.param.name;
}

const QString kTimeOut = QStringLiteral("NG:タイムアウトしました。");
const QString kAborted = QStringLiteral("NG:ファームウェアの書き込みを中止しました。");
const QString kNotConnected = QStringLiteral("Not Connection");
const QString kImageNotSaved = QStringLiteral("原因: 書き込むファームウェアのファイル");
const QString kCheckFailed = QStringLiteral("I/Fボードの接続を確認できませんでした。");

// A small file system over the firmware's folder: 1.6 MB of firmware do not fit.
const QString kFullDisk = QStringLiteral(
    "mkdir -p \"$RIG/config/vornex/qvb-updater\"\n"
    "mount -t tmpfs -o size=256k tmpfs \"$RIG/config/vornex/qvb-updater\"");
const QString kReadOnlyFirmwareFolder = QStringLiteral(
    "mkdir -p \"$RIG/config/vornex/qvb-updater\"\n"
    "mount --bind \"$RIG/config/vornex\" \"$RIG/config/vornex\"\n"
    "mount -o remount,bind,ro \"$RIG/config/vornex\"");
const QString kReadOnlySettingsFolder = QStringLiteral(
    "mount --bind \"$RIG/QVBVerUPTool\" \"$RIG/QVBVerUPTool\"\n"
    "mount -o remount,bind,ro \"$RIG/QVBVerUPTool\"");

const QMap<QString, QString> kFirmwareInConfig{
    {QStringLiteral("binPath_Mode"), QStringLiteral("0")}};

class FaultMatrix : public UpdaterSession, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        UpdaterSession::SetUp();
        if (!IsSkipped() && !GetParam().mounts.isEmpty() && !UpdaterRig::CanMount()) {
            GTEST_SKIP() << "needs root and mount namespaces (unshare --mount)";
        }
    }

    RigSetup RigFor(const FaultCase& c) {
        RigSetup setup{
            .boardFlags = c.boardFlags,
            .settings = {{QStringLiteral("Prog_WAIT_TIME"), QString::number(kProgWaitMs)},
                         {QStringLiteral("CONECT_WAIT_TIME"), QString::number(kConnectWaitMs)},
                         {QStringLiteral("binPath_Mode"), QStringLiteral("1")}},
            .mounts = c.mounts};
        setup.settings.insert(c.settings);
        setup.settingsFile = [this, extra = c.foreignSettings](const QByteArray& rigKeys) {
            settingsBefore_ = SavedForm(rigKeys, extra);
            return settingsBefore_;
        };
        return setup;
    }

    // Kills happen while the board holds the transfer up (--stall-upload-at).
    Intervention InjectionFor(const FaultCase& c) {
        const QString when = c.when.isEmpty() ? QStringLiteral("OTA upload stalled") : c.when;
        switch (c.inject) {
            case Inject::KillBoard:
                return {when, [this] { rig_.Board().Kill(); }};
            case Inject::KillUploader:
                return {when,
                        [this] { EXPECT_TRUE(rig_.KillUpdaterChild(QStringLiteral("espota"))); }};
            case Inject::FreezeUploader:
                return {when, [this] {
                            EXPECT_TRUE(rig_.KillUpdaterChild(QStringLiteral("espota"), SIGSTOP));
                        }};
            case Inject::CloseBox:
                return {
                    when, [this] {
                        const XDisplay& x = rig_.Display();
                        EXPECT_TRUE(x.CloseAsWindowManager(x.WaitForWindow(kMainWindowTitle, 0)));
                    }};
            case Inject::Nothing:
            case Inject::Sigterm:
            case Inject::SigintToCli:
            case Inject::SigtermToCli:
                break;
        }
        return {};
    }

    void ExpectUserTold(const QString& text) {
        const QString console = rig_.Console();
        EXPECT_TRUE(console.contains(text))
            << "the user was not told \"" << text.toStdString() << "\"; updater:\n"
            << console.toStdString();
    }

    void ExpectRestore(BoardEnd end, qsizetype consoleFrom, qsizetype traceFrom) {
        const QString console = rig_.Console();
        if (end == BoardEnd::Untouched) {
            EXPECT_FALSE(console.contains(QStringLiteral("qvb.link: send: 02 00 45 03 01 ")))
                << "a mode was sent; updater:\n"
                << console.toStdString();
            return;
        }
        EXPECT_TRUE(console.indexOf(QRegularExpression(kRestoreSent), consoleFrom) >= 0)
            << "no restore sent; updater:\n"
            << console.mid(consoleFrom).toStdString();
        if (end == BoardEnd::Restored) {
            EXPECT_TRUE(ModeRestoredAfter(rig_.BoardTrace(), traceFrom))
                << rig_.BoardTrace().toStdString();
        } else if (!boardKilled_) {
            EXPECT_GE(FindLine(rig_.BoardTrace(),
                               QStringLiteral("LOST ") +
                                   Request(QStringLiteral("set-mode"), QStringLiteral("01 03 00")),
                               traceFrom),
                      0)
                << rig_.BoardTrace().toStdString();
        }
    }

    void ExpectSettingsIntact() {
        const QByteArray after = ReadAll(rig_.SettingsPath());
        qsizetype at = 0;
        while (at < after.size() && at < settingsBefore_.size() &&
               after[at] == settingsBefore_[at]) {
            ++at;
        }
        EXPECT_TRUE(after == settingsBefore_)
            << "settings file changed at byte " << at << " of " << settingsBefore_.size()
            << ":\nbefore: "
            << settingsBefore_.mid(std::max<qsizetype>(at - 300, 0), 400).toStdString()
            << "\nafter:  " << after.mid(std::max<qsizetype>(at - 300, 0), 400).toStdString();
    }

    void ExpectBoardEnd(BoardEnd end) {
        if (boardKilled_) {
            return;
        }
        EXPECT_EQ(rig_.Board().Stop(), 0);
        const QString finalState = rig_.Board().Output().trimmed().section(u'\n', -1);
        const QString mode = end == BoardEnd::Attempted ? QStringLiteral("state: mode=0 ")
                                                        : QStringLiteral("state: mode=3 ");
        EXPECT_TRUE(finalState.startsWith(mode)) << finalState.toStdString();
    }

    // What every row ends with once the updater is gone, then the row's
    // line for the table of outcomes.
    void ExpectCleanEnd(const FaultCase& c, const std::string& figures) {
        ExpectUserTold(c.userSees);
        EXPECT_TRUE(FirmwareFilesLeft().isEmpty()) << FirmwareFilesLeft().join(u' ').toStdString();
        ExpectSettingsIntact();
        ExpectBoardEnd(c.boardEnd);
        std::cout << "[ outcome  ] " << c.name << ": " << figures
                  << "; messages: " << MessagesShown().join(QStringLiteral(" / ")).toStdString()
                  << "\n";
    }

    QByteArray settingsBefore_;
    bool boardKilled_ = false;
};

using WriteFaults = FaultMatrix;
using StartupFaults = FaultMatrix;
using SettingsFaults = FaultMatrix;

TEST_P(WriteFaults, EndCleanly) {
    const FaultCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartReady(RigFor(c)));
    boardKilled_ = c.inject == Inject::KillBoard;
    const WriteRun run = Write(InjectionFor(c));
    ASSERT_TRUE(run.resultShown);
    EXPECT_EQ(run.resultCode, c.resultCode);
    EXPECT_LE(run.confirmedToResultMs, c.timeLimitMs);
    EXPECT_FALSE(run.firmwareFileLeft) << "UOf.bin was there when the result showed";
    EXPECT_FALSE(rig_.KillUpdaterChild(QStringLiteral("espota"))) << "the uploader ran on";
    // No core spun while it waited.
    EXPECT_LT(run.updaterCpuMs, run.confirmedToResultMs / 2);
    ExpectRestore(c.boardEnd, run.consoleAtConfirm, run.traceAtConfirm);
    if (!c.cause.isEmpty()) {
        ExpectDiagnosis(run, c.cause);
    }
    EXPECT_TRUE(Close()) << "the updater did not end cleanly";
    ExpectCleanEnd(c, "page " + std::to_string(run.resultCode) + " after " +
                          std::to_string(run.confirmedToResultMs) + " ms, updater CPU " +
                          std::to_string(run.updaterCpuMs) + " ms");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Matrix, WriteFaults, ::testing::Values(
    FaultCase{"LinkDownDuringUpload", {"--link-down", "upload"}, {}, {}, {}, Inject::Nothing,
              2, kTimeOut, BoardEnd::Attempted, kProgWaitMs + kSlackMs},
    FaultCase{"LinkDownAwaitingResultBackAfter2s",
              {"--link-down", "verdict", "--link-down-for", "2000"}, {}, {}, {}, Inject::Nothing,
              2, kTimeOut, BoardEnd::Restored, kProgWaitMs + kSlackMs},
    FaultCase{"OtaConnectionDroppedMidUpload", {"--drop-upload-at", "500000"}, {}, {}, {},
              Inject::Nothing, 3, kAborted, BoardEnd::Restored, kProgWaitMs + kSlackMs,
              QStringLiteral("原因: 転送中にI/Fボードとの通信が途絶えました。")},
    FaultCase{"BoardKilledDuringUpload", {"--stall-upload-at", "300000"}, {}, {}, {},
              Inject::KillBoard,
              3, kAborted, BoardEnd::Attempted, kProgWaitMs + kSlackMs},
    FaultCase{"UploaderKilled", {"--stall-upload-at", "300000"}, {}, {}, {},
              Inject::KillUploader,
              1, kAborted, BoardEnd::Restored, kProgWaitMs + kSlackMs},
    // The uploader waits 10 s for each acknowledgement, longer than Prog_WAIT_TIME,
    // and is left to its own time-out: its "ERROR" ends the write.
    FaultCase{"UploaderTimesOutOnAStalledTransfer", {"--stall-upload-at", "300000"}, {}, {}, {},
              Inject::Nothing, 3, kAborted, BoardEnd::Restored, kProgWaitMs + kSlackMs},
    // An uploader that has gone silent is stopped after the 20 s stall time; its
    // connection then drops and the board reports "BR". The board holds the
    // transfer so that the freeze comes before our uploader has sent it all.
    FaultCase{"UploaderFrozen", {"--stall-upload-at", "300000"}, {}, {}, {},
              Inject::FreezeUploader, 1, kAborted, BoardEnd::Restored, 20000 + kSlackMs},
    FaultCase{"FirmwareFolderFull", {}, kFirmwareInConfig, kFullDisk, {}, Inject::Nothing,
              1, kNotConnected, BoardEnd::Restored, kSlackMs, {}, kImageNotSaved},
    FaultCase{"FirmwareFolderReadOnly", {}, kFirmwareInConfig, kReadOnlyFirmwareFolder, {},
              Inject::Nothing, 1, kNotConnected, BoardEnd::Restored, kSlackMs, {}, kImageNotSaved},
    FaultCase{"NoiseBetweenAnswers", {"--garbage", "FF00AA55"}, {}, {}, {}, Inject::Nothing,
              0, QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。"),
              BoardEnd::Restored, kProgWaitMs},
    // The close box of the disabled window while the write runs does nothing:
    // the write ends with its result page and "終了" closes as usual.
    FaultCase{"CloseBoxDuringConnectionWait", {"--join-delay", "3000"}, {}, {}, {},
              Inject::CloseBox, 0, QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。"),
              BoardEnd::Restored, kProgWaitMs + kSlackMs, QStringLiteral(" state ")},
    // Our uploader streams the image in a blink on loopback: the link model
    // paces it to about two seconds, so that the close comes mid-transfer.
    FaultCase{"CloseBoxDuringUpload", {"--link-rtt-ms", "2", "--flash-rate-kbps", "8000"}, {}, {},
              {}, Inject::CloseBox,
              0, QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。"),
              BoardEnd::Restored, kProgWaitMs, QStringLiteral("OTA authentication OK")},
    FaultCase{"CloseBoxAwaitingVerdict", {"--link-down", "verdict", "--link-down-for", "2000"},
              {}, {}, {}, Inject::CloseBox, 2, kTimeOut, BoardEnd::Restored,
              kProgWaitMs + kSlackMs, QStringLiteral("link down")}),
    CaseName);
// clang-format on

// The board check at start-up fails: the updater says so and ends by itself,
// putting back the mode it had already switched.
TEST_P(StartupFaults, EndCleanly) {
    const FaultCase& c = GetParam();
    QElapsedTimer clock;
    clock.start();
    // The user declines the offer of a USB-mode run, which would give up
    // putting the mode back.
    declined_ << QStringLiteral("USBモードでの実行");
    ASSERT_NO_FATAL_FAILURE(StartThroughPortDialog(RigFor(c)));
    EXPECT_TRUE(AnswerUntilExit(c.timeLimitMs)) << "the updater did not end by itself";
    EXPECT_LE(clock.elapsed(), c.timeLimitMs);
    ExpectRestore(c.boardEnd, 0, 0);
    ExpectCleanEnd(c, "ended after " + std::to_string(clock.elapsed()) + " ms");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Matrix, StartupFaults, ::testing::Values(
    // The board takes the switch to USB mode; its answer and all after is lost.
    FaultCase{"LinkDownDuringBoardCheck", {"--link-down", "request:2"}, {}, {}, {},
              Inject::Nothing, -1, kCheckFailed, BoardEnd::Attempted, kFailedStartupMs},
    // Every answer comes behind a false frame start that swallows it.
    FaultCase{"BoardAnswersGarbage", {"--garbage", "0205FF"}, {}, {}, {},
              Inject::Nothing, -1, kCheckFailed, BoardEnd::Untouched, kFailedStartupMs}),
    CaseName);
// clang-format on

// A whole good write, then the close saves the settings: whatever the file
// held comes out byte for byte, or the file is left alone and the user told.
TEST_P(SettingsFaults, LeaveTheFileIntact) {
    const FaultCase& c = GetParam();
    QElapsedTimer clock;
    clock.start();
    ASSERT_NO_FATAL_FAILURE(StartReady(RigFor(c)));
    const qint64 startupMs = clock.elapsed();
    const WriteRun run = Write();
    EXPECT_EQ(run.resultCode, c.resultCode);
    EXPECT_TRUE(Close()) << "the updater did not end cleanly";
    EXPECT_LE(startupMs, c.timeLimitMs);
    ExpectCleanEnd(
        c, "start-up " + std::to_string(startupMs) + " ms, page " + std::to_string(run.resultCode));
}

const QString kWriteOk = QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。");

// clang-format off
INSTANTIATE_TEST_SUITE_P(Matrix, SettingsFaults, ::testing::Values(
    FaultCase{"SettingsFolderReadOnly", {}, kFirmwareInConfig, kReadOnlySettingsFolder, {},
              Inject::Nothing, 0, QStringLiteral("iniファイルの生成・更新に失敗しました。"),
              BoardEnd::Restored, 10000},
    FaultCase{"SettingsFileCorrupt", {}, {}, {}, CorruptLines(),
              Inject::Nothing, 0, kWriteOk, BoardEnd::Restored, 10000},
    FaultCase{"SettingsFileHuge", {}, {}, {}, HugeLines(),
              Inject::Nothing, 0, kWriteOk, BoardEnd::Restored, 15000}),
    CaseName);
// clang-format on

// The close box during the board check's wait for a late acknowledgement (a
// USB-mode run with a board that re-enumerates before it answers) is dropped:
// the start-up reaches the ready state, a write ends with its result page and
// "終了" closes as usual.
using StartupCloseBox = UpdaterSession;

TEST_F(StartupCloseBox, DuringTheLateAcknowledgementWaitIsDropped) {
    // The first check hears nothing, so the user is offered a USB-mode run;
    // its switch is acknowledged 8 s late: after CHK_QVB_TIME (3 s) and the
    // 1 s pause the late wait runs from 4 s to 8 s.
    ASSERT_NO_FATAL_FAILURE(StartThroughPortDialog(
        {.boardFlags = {"--silent-first", "2", "--set-mode-ack-after", "8000"}}));
    QElapsedTimer clock;
    clock.start();
    while (!rig_.BoardTrace().contains(QStringLiteral("set-mode")) &&
           clock.elapsed() < kStartupMs) {
        AnswerMessages();  // "USBモードでの実行": yes
        SpinEventsFor(50);
    }
    ASSERT_TRUE(MessagesShown().join(u' ').contains(QStringLiteral("USBモードでの実行")));
    SpinEventsFor(5000);
    const XDisplay& x = rig_.Display();
    ASSERT_TRUE(x.CloseAsWindowManager(x.WaitForWindow(kMainWindowTitle, kWindowMs)));
    ASSERT_TRUE(rig_.WaitUntilReady(kStartupMs)) << rig_.Console().toStdString();
    const WriteRun run = Write();
    EXPECT_EQ(run.resultCode, 0);
    EXPECT_TRUE(Close()) << "the updater did not end cleanly";
    EXPECT_TRUE(MessagesShown().join(u' ').contains(QStringLiteral("動作モードの再設定")));
    EXPECT_TRUE(FirmwareFilesLeft().isEmpty());
    EXPECT_EQ(rig_.Board().Stop(), 0);
}

// The system ends the program: idle, the normal close; during the upload the
// uploader is stopped and the mode put back at once, without a result.
using SignalFaults = FaultMatrix;

TEST_P(SignalFaults, EndInOrder) {
    const FaultCase& c = GetParam();
    RigSetup setup = RigFor(c);
    setup.cli = c.inject == Inject::SigintToCli || c.inject == Inject::SigtermToCli;
    const int signal = c.inject == Inject::SigintToCli ? SIGINT : SIGTERM;
    if (setup.cli) {
        ASSERT_TRUE(rig_.Start(setup)) << rig_.Error().toStdString();
    } else {
        ASSERT_NO_FATAL_FAILURE(StartReady(setup));
    }
    if (c.when.isEmpty()) {
        EXPECT_EQ(Write().resultCode, 0);  // a write, then the signal when idle
    } else if (!setup.cli) {
        ASSERT_TRUE(ConfirmWrite());
    }
    const qsizetype traceFrom = rig_.BoardTrace().size();
    if (!c.when.isEmpty()) {
        ASSERT_TRUE(rig_.Board().WaitForTrace(c.when, kWriteMs)) << rig_.BoardTrace().toStdString();
    }
    const qsizetype consoleFrom = rig_.Console().size();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(rig_.SignalUpdater(signal));
    // A second signal while it ends changes nothing.
    SpinEventsFor(100);
    rig_.SignalUpdater(signal);
    EXPECT_EQ(rig_.UpdaterExitCode(c.timeLimitMs), c.resultCode) << rig_.Console().toStdString();
    EXPECT_LE(clock.elapsed(), c.timeLimitMs);
    EXPECT_FALSE(rig_.UploaderRunning()) << "the uploader ran on";
    EXPECT_FALSE(rig_.BoardTrace().mid(traceFrom).contains(QStringLiteral("OTA upload of")))
        << "the upload was not stopped";
    EXPECT_FALSE(rig_.Console().mid(consoleFrom).contains(QStringLiteral("qvb.user: result: ")))
        << "a result was shown";
    ExpectRestore(c.boardEnd, consoleFrom, traceFrom);
    ExpectCleanEnd(c, "ended " + std::to_string(clock.elapsed()) + " ms after the signal");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Matrix, SignalFaults, ::testing::Values(
    FaultCase{"SigtermWhenReady", {}, {}, {}, {}, Inject::Sigterm, 0,
              QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。"), BoardEnd::Restored,
              kSlackMs},
    // The restore's own time-outs: the mode write and the restart, 2 s each.
    // The board holds the transfer, so that the signal comes before our
    // uploader has sent the whole image.
    // The save at the close fails: the board's mode comes back first, and the
    // save's message goes to the log instead of a box nobody would close.
    FaultCase{"SigtermWhenReadyWithTheSettingsFolderReadOnly", {}, kFirmwareInConfig,
              kReadOnlySettingsFolder, {}, Inject::Sigterm, 0,
              QStringLiteral("例外エラー: iniファイルの生成・更新に失敗しました。"),
              BoardEnd::Restored, kSlackMs},
    FaultCase{"SigtermDuringUpload", {"--stall-upload-at", "300000"}, {}, {}, {},
              Inject::Sigterm, 0, kAborted, BoardEnd::Restored, kSlackMs,
              QStringLiteral("OTA upload stalled")},
    FaultCase{"SigintToCliDuringUpload", {"--stall-upload-at", "300000"}, {}, {}, {},
              Inject::SigintToCli, 11, kAborted, BoardEnd::Restored, kSlackMs,
              QStringLiteral("OTA upload stalled")},
    // The board check waits CHK_QVB_TIME for the switch to USB mode, which
    // the board never acknowledges: the stop ends that wait, and only the
    // restore's own time-outs remain.
    FaultCase{"SigtermToCliDuringALongBoardCheck", {"--set-mode-ack-after", "3600000"},
              {{QStringLiteral("CHK_QVB_TIME"), QStringLiteral("600000")}}, {}, {},
              Inject::SigtermToCli, 11, QStringLiteral("COM Port  : "), BoardEnd::Restored, 5000,
              QStringLiteral("set-mode")}),
    CaseName);
// clang-format on

// `qvb-write-cli | head -n 4`: the reader goes away at the start; the
// program's writes to the closed pipe fail, and the run still goes to its
// end: the write, the board's mode put back, the settings saved, the lock
// gone.
TEST_F(UpdaterSession, WriteCliOutlivesAReaderThatWentAway) {
    ASSERT_TRUE(rig_.Start(
        RigSetup{.settings = {{QStringLiteral("Prog_WAIT_TIME"), QString::number(kProgWaitMs)},
                              {QStringLiteral("CONECT_WAIT_TIME"), QString::number(kConnectWaitMs)},
                              {QStringLiteral("binPath_Mode"), QStringLiteral("1")}},
                 .cli = true}))
        << rig_.Error().toStdString();
    ASSERT_TRUE(rig_.Board().WaitForTrace(QStringLiteral("state"), kStartupMs));
    rig_.CloseUpdaterOutput();
    EXPECT_EQ(rig_.UpdaterExitCode(kWriteMs), 0) << "ended by a signal, or the write failed";
    EXPECT_FALSE(QFile::exists(rig_.SettingsFolder() + QStringLiteral("/updater.lock")));
    EXPECT_EQ(rig_.SavedOptions().value(QStringLiteral("OldDousaMode")), QStringLiteral("3"));
    // The history the write began is its owner's only.
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(rig_.SettingsFolder() + QStringLiteral("/history.csv")) & everyone,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(ModeRestoredAfter(rig_.BoardTrace(), 0)) << rig_.BoardTrace().toStdString();
    EXPECT_EQ(rig_.Board().Stop(), 0);
    EXPECT_TRUE(rig_.Board().Output().trimmed().section(u'\n', -1).startsWith("state: mode=3 "));
}

}  // namespace
}  // namespace qvb::e2e
