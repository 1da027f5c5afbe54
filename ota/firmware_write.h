#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

#include "board/board_requests.h"
#include "board/main_context.h"
#include "ota/ap_requests.h"
#include "ota/firmware_file.h"
#include "ota/network_check_run.h"
#include "ota/tool_runner.h"
#include "ota/upload_diagnosis.h"
#include "ota/wifi_adapters.h"
#include "ota/write_texts.h"
#include "ota/write_ui.h"

namespace qvb {

// What the write needs besides the main window's shared context.
struct WriteDeps {
    WriteUi& ui;
    ToolRunner& runner;
    LogPane* logPane = nullptr;  // where the uploader's output goes
    QString firmwareResource;    // the embedded image
    std::function<QList<NetworkAdapter>()> adapters;
    // "書き込み開始" (tool button and menu item) offered or not.
    std::function<void(bool)> setWriteCommandAvailable;
    // Where history.csv goes; empty keeps no history.
    QString historyFolder = {};
    // The network check between the connection wait and the uploader;
    // empty skips it.
    NetworkFactsSource networkFacts = {};
};

// The firmware write over Wi-Fi, from the access-point question to the result.
class FirmwareWrite {
public:
    FirmwareWrite(MainContext& ctx, BoardRequests& board, WriteDeps& deps)
        : ctx_(ctx), board_(board), ap_(ctx, board), deps_(deps) {}

    // True only when the write ended with code 0.
    bool WriteFirmware();

private:
    void EarlyEnd();
    // False when a finding makes the upload fail for certain and the user
    // does not want to go on.
    bool CheckNetworkBeforeUpload();
    WriteResult RunUploader(const QString& firmwarePath);
    WriteResult AwaitVerdict(uint32_t uploaderEndMs);
    WriteResult VerifyNewFirmware();
    // The write's end, in this order: the board's mode back, the image
    // deleted, the result shown and logged, the attempt recorded.
    void Close(WriteResult result, WriteImage& image);
    void RestoreBoardMode();
    QStringList DetailLines(const UploadDiagnosis& diagnosis) const;
    void Report(WriteResult result, const QStringList& detail);
    void LogVerdict(WriteResult result);
    void RecordAttempt(WriteResult result, const UploadDiagnosis& diagnosis);
    int64_t StopwatchMs() const;

    MainContext& ctx_;
    BoardRequests& board_;
    ApRequests ap_;
    WriteDeps& deps_;
    uint32_t stopwatchStart_ = 0;
    // What the diagnosis and the history look at once the write has ended.
    UploadEvidence evidence_;
    std::optional<NetworkCheckReport> check_;  // the check before the upload, if made
    QDateTime confirmedAt_;
    QString romBefore_;
    QString romAfter_;
    // The findings that stopped the write before the uploader, for the result.
    QStringList networkStop_;
};

}  // namespace qvb
