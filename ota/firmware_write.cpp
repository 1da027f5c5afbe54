/*
 * Carries out one firmware write, from reading the access point's data to recording the outcome.
 * WriteFirmware prepares the board and asks for confirmation; after that the connection wait, the
 * network check, the image save and the upload follow in turn, and the first to fail sets the
 * result. RunUploader runs the tool, AwaitVerdict waits for the board's own verdict, and
 * VerifyNewFirmware confirms an OK by reading the version back. Facts gather in evidence_ on the
 * way, and Close turns them into the diagnosis, the messages and the history record.
 */
#include "ota/firmware_write.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "link/link_engine.h"
#include "ota/espota_command.h"
#include "ota/espota_selection.h"
#include "ota/firmware_file.h"
#include "ota/upload_progress.h"
#include "ota/write_history.h"
#include "resources/firmware/firmware_info.h"

namespace qvb {

namespace {

// The acknowledgement wait of the restarts and of the mode restore outside
// the verdict.
constexpr uint32_t kShortAckWaitMs = 2000;
// The pause that follows the restart ending a write early.
constexpr int kRestartSettleMs = 2000;
constexpr uint16_t kOtaPort = 3232;
// The uploader itself waits 10 s for each reply of the board and gives up
// after that; twice as long without a byte of output can only be a hang.
constexpr uint32_t kUploaderStallMs = 20000;
// A weak access point may stretch a healthy upload past uploadWaitMs (1.6 MB
// at 25 kB/s take 64 s); while it makes progress it may run this many
// Prog_WAIT_TIMEs, which still ends a stream of output that never finishes.
constexpr uint64_t kUploaderCeilingFactor = 5;

// The board sends its verdict as the upload ends; an uploader that ran past
// uploadWaitMs leaves the verdict this long to arrive.
constexpr uint32_t kVerdictGraceMs = 2000;

// Multiplied in 64 bits and capped, so that a large setting cannot wrap round to a short limit:
// 60000 gives 300000 ms, while 900000000 would give 4500000000 and is held at UINT32_MAX. A
// negative setting turns into a large unsigned value and ends at the cap too.
uint32_t UploaderCeilingMs(int progWaitMs) {
    const uint64_t ceiling = kUploaderCeilingFactor * static_cast<uint32_t>(progWaitMs);
    return static_cast<uint32_t>(std::min<uint64_t>(ceiling, UINT32_MAX));
}
const QString kWaitCaption = QStringLiteral("しばらくお待ちください");

}  // namespace

// Counts from the tick WriteFirmware stores after the confirmation, so the time the user takes to
// confirm is left out.
int64_t FirmwareWrite::StopwatchMs() const {
    return ctx_.host.TickMs() - stopwatchStart_;
}

bool FirmwareWrite::WriteFirmware() {
    // These members outlive a single write; without the reset, the diagnosis and the history
    // record could mix in facts from an earlier attempt.
    ctx_.state.uploaderReportedError = false;
    evidence_ = {};
    romAfter_.clear();
    networkStop_.clear();
    check_.reset();
    if (!ap_.ReadApInfo(ctx_.state.WiFi_AP, LogLine::Always)) {
        EarlyEnd();
        return false;
    }
    link::LinkEngine* engine = board_.Engine();
    // AwaitVerdict takes fUpdateResult == 1 as this write's verdict, so a 1 left from an earlier
    // write would end the wait at once.
    engine->fUpdateResult = 0;
    engine->fUpdateOK = 0;
    ap_.PrepareOta(ApRequests::kOtaPrepareMode, ApRequests::TrailingByte::Sent);
    if (!deps_.ui.ConfirmAccessPoint(ctx_.state.WiFi_AP.APName, ctx_.state.WiFi_AP.APPassword)) {
        EarlyEnd();
        return false;
    }
    evidence_.accessPoint = ctx_.state.WiFi_AP.APName;
    evidence_.settingsFile = ctx_.state.iniPath;
    stopwatchStart_ = ctx_.host.TickMs();
    confirmedAt_ = QDateTime::currentDateTime();
    // Copied now because VerifyNewFirmware later finds the new version in the same state field.
    romBefore_ = ctx_.state.RomVersion;
    WriteResult result = WriteResult::Ok;
    // Lives outside the chain below because the file has to stay in place until the uploader has
    // finished; Close removes it on each path from here.
    WriteImage image;
    if (!ap_.WaitApConnection(ctx_.state.otaEndpointPort, ctx_.state.otaEndpointAddress,
                              ctx_.state.settings.connectWaitMs,
                              [this] { return StopwatchMs(); })) {
        // The PC never reached the board: a time-out, so the write may be tried
        // again once the PC has joined the access point.
        ctx_.log.WriteLog(QStringLiteral("Not Connection"), LogLine::Always);
        // A failed wait with a stop pending counts as Aborted, because Timeout would make
        // LogVerdict offer the write command again.
        result = ctx_.state.stopRequested ? WriteResult::Aborted : WriteResult::Timeout;
    } else if (!CheckNetworkBeforeUpload()) {
        result = WriteResult::Aborted;
    } else if (!image.Save(
                   deps_.firmwareResource,
                   FirmwareFolder(ctx_.state.settings.firmwareFolderMode, ctx_.state.programPath,
                                  QFileInfo(ctx_.state.iniPath).path()))) {
        ctx_.log.WriteLog(QStringLiteral("Not Connection"), LogLine::Always);
        evidence_.imageNotSaved = image.Failure();
        result = WriteResult::Aborted;
    } else {
        result = RunUploader(image.Path());
    }
    Close(result, image);
    return result == WriteResult::Ok;
}

// True lets the upload go ahead: there is no source of network facts, nothing certain was found,
// or the user chose to continue. Once the check has run, check_ stays filled whatever the answer,
// so Close can still weigh its findings if the upload fails later.
bool FirmwareWrite::CheckNetworkBeforeUpload() {
    if (!deps_.networkFacts) {
        return true;
    }
    check_ = RunNetworkCheck(deps_.networkFacts,
                             NetworkCheckTargetFor(ctx_.state, BoardNetwork::Up), ctx_);
    // A stop asked for during the check ends the write before the uploader.
    if (ctx_.state.stopRequested) {
        return false;
    }
    const NetworkCheckReport& report = *check_;
    if (!report.HasCertainFinding()) {
        return true;
    }
    if (deps_.ui.ContinueDespiteNetworkFindings(report.FindingLines())) {
        ctx_.log.WriteLog(
            QStringLiteral("ネットワーク診断の指摘を承知のうえで書き込みを続けます。"),
            LogLine::Always);
        return true;
    }
    // Filled only when the user gives up over the findings, not on a stop request; DetailLines
    // puts these lines first and HistoryCauseOf receives them as well.
    networkStop_ = report.FindingLines();
    return false;
}

// Serves the two exits that come before the confirmation is given. They bypass Close, so no result
// is shown and no history record is written.
void FirmwareWrite::EarlyEnd() {
    board_.RestartBoard(kShortAckWaitMs);
    ctx_.host.SleepMs(kRestartSettleMs);
}

WriteResult FirmwareWrite::RunUploader(const QString& firmwarePath) {
    deps_.setWriteCommandAvailable(false);
    // Both the ceiling in giveUp and uploadWaitMs in AwaitVerdict count from here, so the time the
    // uploader takes is already spent when the wait for the verdict begins.
    ctx_.deadline.Restart();
    ctx_.state.settings.progMode = 1;
    ctx_.state.WiFi_AP.OTAPort = kOtaPort;
    const QString& hostPortText = ctx_.state.settings.otaHostPort;
    evidence_.hostPort = HostPortSetting(hostPortText);
    // A 0 from blank text is normal and passes quietly; a 0 from other text is logged as invalid.
    // The write goes on with 0 in both cases.
    if (evidence_.hostPort == 0 && !hostPortText.trimmed().isEmpty()) {
        ctx_.log.WriteLog(QStringLiteral("設定OtaHostPortの値「%1」は無効です。PC側のポートは%2が"
                                         "選びます。")
                              .arg(hostPortText, EspotaDisplayName()),
                          LogLine::Always);
    }
    const EspotaInvocation invocation{ctx_.state.settings.espOtaPath,
                                      ctx_.state.WiFi_AP.OTAAddr,
                                      ctx_.state.WiFi_AP.OTAPort,
                                      ctx_.state.settings.otaPassword,
                                      QDir::toNativeSeparators(firmwarePath),
                                      evidence_.hostPort};
    if (ctx_.log.fDiagLog) {
        ctx_.log.WriteLog(EspotaCommandForLog(invocation), LogLine::Always);
    }
    auto dialog = ctx_.ui.waitDialogs->Create();
    dialog->SetButtonVisible(false);
    dialog->SetProgressVisible(false);
    dialog->SetCaption(kWaitCaption);
    dialog->SetStepText(QStringLiteral("------- WiFi OTA Mode ----------"));
    ctx_.ui.setStatusText(QString());
    ctx_.host.ProcessPending();
    dialog->ShowWritingCaption();
    dialog->Show();
    ctx_.host.ProcessPending();

    UploadProgress progress(QFileInfo(firmwarePath).size());
    uint32_t lastOutputMs = ctx_.host.TickMs();
    // The callbacks refer to locals of this method, such as dialog and progress, so run must not
    // be used after it returns.
    ToolRunContext run;
    run.scan = OutputScan::SearchForErrors;
    run.noteError = [this] { ctx_.state.uploaderReportedError = true; };
    run.checkWifiAdapter = [this] { return CheckWifiAdapter(deps_.adapters(), ctx_.log); };
    run.writeLog = [this](const QString& line) { ctx_.log.WriteLog(line, LogLine::Always); };
    run.showDots = [&dialog](const QString& dots) { dialog->SetActivityDots(dots); };
    const auto showProgress = ShowUploadProgress(progress, *dialog, ctx_.host);
    run.onRead = [&](const QByteArray& bytes) {
        // Output of any kind counts as a sign of life, not just progress; giveUp measures the
        // silence from this tick.
        lastOutputMs = ctx_.host.TickMs();
        showProgress(bytes);
    };
    // A hung uploader is one that has gone silent; a slow one still writing
    // its progress dots is left to finish, up to the ceiling.
    const uint32_t ceilingMs = UploaderCeilingMs(ctx_.state.settings.uploadWaitMs);
    // Kept outside the callback because the transfer evidence below needs to know whether silence
    // ended the run.
    bool wentSilent = false;
    run.giveUp = [&] {
        // With uploadWaitMs at 60000 and the last output 41 s into the run, the uploader is given
        // up at 61 s; with steady output it may go on to 300 s.
        wentSilent = ctx_.host.TickMs() - lastOutputMs >= kUploaderStallMs;
        return ctx_.state.stopRequested || wentSilent || ctx_.deadline.Passed(ceilingMs);
    };
    // Checked last before the run, to leave little time between the check and the uploader's own
    // read. A mismatch returns before uploaderRan is set, so the diagnosis does not take this for
    // a failed upload.
    if (!FirmwareFileMatches(firmwarePath, deps_.firmwareResource)) {
        ctx_.log.WriteLog(QStringLiteral("NG: ") + QDir::toNativeSeparators(firmwarePath) +
                              QStringLiteral(" が組み込みのファームウェアと一致しません"),
                          LogLine::Always);
        dialog->Close();
        return WriteResult::Aborted;
    }
    QStringList output;
    WriteResult result = WriteResult::Ok;
    // Set before the call, so a run that ends in ToolError also counts as one in which the
    // uploader was started.
    evidence_.uploaderRan = true;
    evidence_.uploaderPath = invocation.espotaPath;
    evidence_.interpreter = InterpreterFor(invocation.espotaPath);
    const bool ran =
        deps_.runner.RunTool(deps_.logPane, MakeEspotaCommand(invocation), output, run);
    evidence_.output = output;
    // Silence alone does not make it StoppedMoving: before any progress it is NotStarted, and
    // after a complete transfer it is still Started.
    evidence_.transfer = !progress.Started()                  ? UploadTransfer::NotStarted
                         : wentSilent && !progress.Complete() ? UploadTransfer::StoppedMoving
                                                              : UploadTransfer::Started;
    if (!ran) {
        ctx_.log.WriteLog(QStringLiteral("NG: ERROR espota.exe"), LogLine::Diagnostic);
        result = WriteResult::ToolError;
    } else {
        // A finished tool is not yet a success; the board's verdict decides. The tick passed here
        // starts the grace period.
        result = AwaitVerdict(ctx_.host.TickMs());
    }
    dialog->Close();
    return result;
}

// The verdict is looked at before the time limit, so one that came in during the upload counts
// even when the deadline has passed. Time runs out only when both limits are reached: with
// uploadWaitMs at 60000, an uploader that ended at 30 s leaves the board until 60 s, and one that
// ended at 75 s leaves it until 77 s.
WriteResult FirmwareWrite::AwaitVerdict(uint32_t uploaderEndMs) {
    link::LinkEngine* engine = board_.Engine();
    for (;;) {
        if (ctx_.state.stopRequested) {
            return WriteResult::Aborted;
        }
        // fUpdateResult tells only that a verdict has arrived; fUpdateOK tells which one.
        if (engine->fUpdateResult == 1) {
            evidence_.boardVerdict =
                engine->fUpdateOK != 0 ? QStringLiteral("OK") : QStringLiteral("BR");
            if (engine->fUpdateOK != 0) {
                ctx_.log.WriteLog(QStringLiteral("OK: Program Update"), LogLine::Diagnostic);
                return VerifyNewFirmware();
            }
            ctx_.log.WriteLog(QStringLiteral("NG: Program Update"), LogLine::Diagnostic);
            return WriteResult::Aborted;
        }
        if (ctx_.deadline.Passed(ctx_.state.settings.uploadWaitMs) &&
            ctx_.host.TickMs() - uploaderEndMs >= kVerdictGraceMs) {
            ctx_.log.WriteLog(QStringLiteral("NG: Time Over"), LogLine::Diagnostic);
            return WriteResult::Timeout;
        }
        ctx_.host.Pump();
        // Arrived frames are taken after the checks, so the next turn sees what they changed
        // before it tests the time limit again.
        engine->TakeArrivedFrames();
    }
}

// The board's OK is not enough for success: after the restart the version must be readable and
// equal to firmwareId, and the uploader must have reported no error. Anything else ends as
// Aborted.
WriteResult FirmwareWrite::VerifyNewFirmware() {
    board_.RestartBoard(ctx_.state.settings.boardWaitMs);
    if (ctx_.state.stopRequested) {
        return WriteResult::Aborted;  // the version reads would only delay the end
    }
    board_.ReadModelName();
    const bool read = board_.ReadRomVersion();
    // A failed read is noted as empty, so that whatever RomVersion still holds does not enter the
    // history as the version after the write.
    romAfter_ = read ? ctx_.state.RomVersion : QString();
    if (read && !ctx_.state.uploaderReportedError) {
        ctx_.log.WriteLog(QStringLiteral("QVB-ROMVer : ") + ctx_.state.RomVersion, LogLine::Always);
        if (ctx_.state.RomVersion == ctx_.state.firmwareId) {
            return WriteResult::Ok;
        }
    }
    ctx_.log.WriteLog(QStringLiteral("NG: Program Update"), LogLine::Diagnostic);
    return WriteResult::Aborted;
}

// The order matters: the board gets its mode back and the image leaves the disk before the result
// is shown, and the result has to be in evidence_ before DiagnoseUpload reads it. Report and
// RecordAttempt then work from the same diagnosis.
void FirmwareWrite::Close(WriteResult result, WriteImage& image) {
    RestoreBoardMode();
    image.Remove();
    evidence_.result = result;
    const UploadDiagnosis diagnosis = DiagnoseUpload(evidence_, check_);
    Report(result, DetailLines(diagnosis));
    RecordAttempt(result, diagnosis);
}

void FirmwareWrite::RestoreBoardMode() {
    // The mode goes back even when the write ends for a stop.
    constexpr auto kWaitOn = BoardRequests::OnStop::WaitOn;
    // The restart follows only when setting the mode succeeded.
    if (board_.SetOperationMode(ctx_.state.SavedMode, kShortAckWaitMs, kWaitOn)) {
        board_.RestartBoard(kShortAckWaitMs, kWaitOn);
    }
}

// Findings the user stopped for come first, then the cause with its remedy. With neither, the list
// is empty and the result is shown without detail.
QStringList FirmwareWrite::DetailLines(const UploadDiagnosis& diagnosis) const {
    QStringList detail = networkStop_;
    if (diagnosis.cause != UploadCause::None) {
        detail << diagnosis.causeLine << diagnosis.remedyLine;
    }
    return detail;
}

void FirmwareWrite::Report(WriteResult result, const QStringList& detail) {
    // When the system ends the program nobody is left to read the result.
    if (!ctx_.state.stopRequested) {
        deps_.ui.ShowResultWithDetail(result, detail);
    }
    ctx_.log.WriteLog(
        QStringLiteral("実行時間: ") + QString::number(StopwatchMs()) + QStringLiteral("ms"),
        LogLine::Diagnostic);
    LogVerdict(result);
    for (const QString& line : detail) {
        ctx_.log.WriteLog(line, LogLine::Always);
    }
}

void FirmwareWrite::RecordAttempt(WriteResult result, const UploadDiagnosis& diagnosis) {
    // An empty folder name means that no history is kept.
    if (deps_.historyFolder.isEmpty()) {
        return;
    }
    // A null engine is allowed for here: it costs the record only its port name.
    const link::LinkEngine* engine = board_.Engine();
    // Read from the resource, since Close has already removed the saved file.
    const FirmwareInfo image = ReadFirmwareInfoFile(deps_.firmwareResource);
    const WriteResultPage page = WriteResultPageFor(result);
    const HistoryCause cause = HistoryCauseOf(diagnosis, networkStop_);
    const WriteHistoryRecord record{
        .startedAt = confirmedAt_,
        .result = result,
        .resultPage = ResultPageLine(page),
        .durationMs = StopwatchMs(),
        .port = engine ? engine->PortName() : QString(),
        .targetId = ctx_.state.targetId,
        .modelName = ctx_.state.modelName,
        .romBefore = romBefore_,
        .romAfter = romAfter_,
        .imageVersion = image.version,
        .imageSha256 = image.sha256,
        .cause = cause.name,
        .causeText = cause.text,
    };
    const QString path = WriteHistoryPath(deps_.historyFolder);
    if (!AppendWriteHistory(path, record)) {
        // The write itself is over and stands as it is; the record goes to
        // the log and the session log in full, so none of it is lost.
        for (const QString& line : HistoryNotSavedLines(path, record)) {
            ctx_.log.WriteLog(line, LogLine::Always);
        }
    }
}

void FirmwareWrite::LogVerdict(WriteResult result) {
    switch (result) {
        case WriteResult::Ok:
            ctx_.log.WriteLog(QStringLiteral("OK:ファームウェア書き込みが正常に完了しました。"),
                              LogLine::Always);
            return;
        case WriteResult::Timeout:
            ctx_.log.WriteLog(QStringLiteral("NG:タイムアウトしました。"), LogLine::Always);
            ctx_.log.WriteLog(QStringLiteral("接続を確認し、もう一度書き込みを行ってください。"),
                              LogLine::Always);
            // Only a time-out makes the command available again, so the user can retry in the same
            // run; the text for Aborted asks for a restart of the program first.
            deps_.setWriteCommandAvailable(true);
            return;
        case WriteResult::ToolError:
            ctx_.log.WriteLog(QStringLiteral("NG:ファームウェアの書き込みを中止しました。"),
                              LogLine::Always);
            return;
        case WriteResult::Aborted:
        default:
            ctx_.log.WriteLog(QStringLiteral("NG:ファームウェアの書き込みを中止しました。"),
                              LogLine::Always);
            ctx_.log.WriteLog(
                QStringLiteral("ソフトを再起動し、もう一度書き込みを行ってください。"),
                LogLine::Always);
            return;
    }
}

}  // namespace qvb
