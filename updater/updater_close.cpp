#include "updater/boxes_until_stop.h"
#include "updater/updater.h"

namespace qvb {

namespace {
constexpr uint32_t kRestoreMs = 2000;
// A stop is what the restore runs for: it waits out its own short time-outs.
constexpr auto kWaitOn = BoardRequests::OnStop::WaitOn;
}  // namespace

// Puts the board back as it was found, or after a USB-mode run restarts it
// and tells the user to choose a mode; nothing is shown when it is silent.
void Updater::RestoreBoardMode() {
    if (state_.usbModeFlag == 1) {
        // Nobody is left to read the message when the system ends the program.
        if (board_.RestartBoard(kRestoreMs, kWaitOn) && !state_.stopRequested) {
            ui_.boxes.Show({QStringLiteral("動作モードが「USBモード」に切り替わっています。\n\n設定"
                                           "ツールで任意のモードに切り替えてください。"),
                            QStringLiteral("動作モードの再設定"), MessageBoxes::Icon::Information,
                            MessageBoxes::Buttons::Ok, MessageBoxes::Owner::MainWindow});
        }
        return;
    }
    // A board whose mode was never read was never switched by this run.
    if (state_.savedModeKnown && board_.SetOperationMode(state_.SavedMode, kRestoreMs, kWaitOn)) {
        board_.RestartBoard(kRestoreMs, kWaitOn);
    }
}

// A stored path that was not found (the folder moved, a drive not yet
// mounted) stays for the next run; an empty one lets every run find the
// bundled uploader wherever the folder is. A path the user set during the run
// (the settings dialog) is kept.
Settings Updater::SettingsToSave() const {
    Settings saved = state_.settings;
    if (bundledEspota_ && saved.espOtaPath == bundledEspota_->taken) {
        saved.espOtaPath = bundledEspota_->stored;
    }
    return saved;
}

// The board first: the save may open a box, and nothing the user or the
// system does to that box must leave the board in USB mode. Section "Option"
// is still written before the engine's section "ComDebug".
void Updater::Close() {
    const Operation operation(*this);
    closed_ = true;
    if (engine_ && state_.settings.skipModeRestore == 0) {
        RestoreBoardMode();
    }
    SaveSettingsAtClose();
    if (!engine_) {
        return;  // a second close, or a start-up that never opened a port
    }
    engine_->Close();
    StopReceiveTick();
    board_.UseEngine(nullptr);
    engine_.reset();
}

// A stop (SIGTERM, the session's end) never waits for a box: once one is
// asked for, the save's errors go to the log.
void Updater::SaveSettingsAtClose() {
    BoxesUntilStop boxes(ui_.boxes, log_, state_);
    SaveSettings(state_.iniPath, SettingsToSave(),
                 state_.savedModeKnown ? std::optional<uint16_t>(state_.SavedMode) : std::nullopt,
                 boxes);
}

}  // namespace qvb
