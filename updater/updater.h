#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "board/board_requests.h"
#include "board/main_context.h"
#include "board/parameter_setting.h"
#include "core/deadline.h"
#include "core/host.h"
#include "core/log_pane.h"
#include "core/message_boxes.h"
#include "ota/espota_selection.h"
#include "ota/firmware_write.h"
#include "ota/network_check_run.h"
#include "ota/tool_runner.h"
#include "ota/wifi_adapters.h"
#include "ota/write_ui.h"
#include "ports/connect_at_startup.h"

namespace qvb {

// The visible side of the main window as its behaviour reaches it: the real
// widgets in the program, fakes in the tests.
struct UpdaterUi {
    MessageBoxes& boxes;
    const PortSource& ports;
    // What every operation shows besides its log; the Updater sets its
    // startReceiveTick.
    MainWindowUi window;
    // What the write needs, which the network commands share; the Updater
    // adds the history folder.
    WriteDeps write;
    // Closes the main window through its normal close path.
    std::function<void()> requestClose;
    // Captions of the chosen uploader's path and of the firmware version.
    std::function<void(const QString& espota, const QString& firmware)> showSelection;
    std::function<std::unique_ptr<ComPortDialog>()> makeComPortDialog;
    std::function<std::unique_ptr<EspotaDialog>()> makeEspotaDialog;
    std::function<std::unique_ptr<ConfigDialogPort>()> makeConfigDialog;
    EngineFactory makeEngine;
    // The embedded image is a generated test image; a write asks first
    // unless the run was started for the simulator (--accept-test-firmware).
    bool testFirmware = false;
    bool testFirmwareAccepted = false;
};

// What the main window does, without its widgets: start-up, the write, the
// close and the small commands. It owns the link engine from the start-up
// connection to the close.
class Updater {
public:
    Updater(Host& host, AppLog& log, MainState& state, UpdaterUi& ui);
    ~Updater();

    // The first show: path, board, versions, model, target ID, uploader.
    // Any failure has shown its message and asked the window to close.
    void RunStartup();
    // Every close: the board's mode restored, settings saved, engine gone.
    // Never refused; once a stop is asked for, it opens no box.
    void Close();
    // "書き込み開始": the window disabled for the whole write.
    void StartWrite();
    // The system asks the program to end (a signal, the session's end). Idle,
    // that is the normal close; during an operation the operation ends as
    // soon as it can (the board's mode put back, no result shown) and the
    // close follows once it has returned. Asking again changes nothing.
    void RequestStop();
    // An operation runs that pumps events (start-up, write, parameter
    // writes, restart, close, a receive tick inside a box): a close arriving
    // now must wait for it.
    bool Busy() const { return busy_ > 0; }
    // The close has run: the board's mode is back and the engine is gone.
    bool Closed() const { return closed_; }
    // "実行ファイル再設定": choose the uploader again.
    void ReselectEspota();
    void RestartBoard();
    void ResetBoard();
    void ShowNetworkAdapters();
    // "ネットワーク診断...": the network check on its own, into the log. The
    // board's address is asked for when no write has read it yet.
    void CheckNetwork();
    // "パラメータ設定...": the settings dialog and the board's parameters.
    void EditBoardParameters();
    void ReceiveTick();
    // The About box's hidden switch: every diagnostic log on.
    void TurnOnDiagnostics();

private:
    // Marks an operation for its whole run; a stop asked for meanwhile turns
    // into the close when the outermost one returns.
    class Operation {
    public:
        explicit Operation(Updater& updater);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        Updater& updater_;
    };

    void AskToClose();
    bool CheckProgramPath();
    // False when the user does not want the test image written.
    bool ConfirmTestFirmware();
    bool CheckRomVersionRule();
    bool CheckModelRule();
    bool SelectEspotaAtStart();
    // The settings as the file gets them: App_ESPOta as the user stored it
    // while this run writes with the bundled uploader taken in its place.
    Settings SettingsToSave() const;
    // The window's arguments that were no option, in the log.
    void ReportIgnoredArguments();
    // Out-of-range values in the log, a settings file too large to read in a box.
    void ReportSettingsLoad();
    QString ProgramFolder() const;
    EspotaChoice EspotaChoiceFor(EspotaNeed need) const;
    void ShowError(const QString& text, const QString& caption = QString());
    void StartReceiveTick();
    void StopReceiveTick();
    void RestoreBoardMode();
    void SaveSettingsAtClose();

    Host& host_;
    AppLog& log_;
    MainState& state_;
    UpdaterUi& ui_;
    Deadline deadline_;
    MainContext ctx_;
    BoardRequests board_;
    std::unique_ptr<link::LinkEngine> engine_;
    // The stored App_ESPOta named no usable uploader and the one shipped
    // with the program was taken for this run (Settings::espOtaPath).
    struct BundledEspotaUse {
        QString stored;  // App_ESPOta as loaded
        QString taken;   // the bundled uploader
    };
    std::optional<BundledEspotaUse> bundledEspota_;
    int busy_ = 0;
    bool closeDue_ = false;  // asked for during an operation, due when it returns
    bool closeAsked_ = false;
    bool closed_ = false;  // the close has run once: nothing is left to stop
};

}  // namespace qvb
