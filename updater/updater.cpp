#include "updater/updater.h"

#include <QFileInfo>

#include "ota/firmware_write.h"
#include "resources/firmware/firmware_info.h"

namespace qvb {

namespace {
constexpr uint32_t kRestartMs = 2000;
}

Updater::Updater(Host& host, AppLog& log, MainState& state, UpdaterUi& ui)
    : host_(host),
      log_(log),
      state_(state),
      ui_(ui),
      deadline_(host),
      ctx_{host, log, ui.boxes, state, ui.window, deadline_},
      board_(log, state) {
    ui_.window.startReceiveTick = [this] { StartReceiveTick(); };
}

Updater::~Updater() {
    StopReceiveTick();
}

Updater::Operation::Operation(Updater& updater) : updater_(updater) {
    ++updater_.busy_;
}

Updater::Operation::~Operation() {
    if (--updater_.busy_ == 0 && (updater_.state_.stopRequested || updater_.closeDue_)) {
        updater_.AskToClose();
    }
}

void Updater::RequestStop() {
    state_.stopRequested = true;
    if (!Busy()) {
        AskToClose();
    }
}

// One close is enough: a stop arriving after a failed start-up has already
// asked for it changes nothing. The window drops a close that arrives while
// an operation runs (a box of the operation delivers it), so the close is
// asked for once the operation has returned.
void Updater::AskToClose() {
    if (Busy()) {
        closeDue_ = true;
        return;
    }
    if (!closeAsked_ && !closed_) {
        closeAsked_ = true;
        ui_.requestClose();
    }
}

void Updater::StartReceiveTick() {
    host_.StartReceiveTick([this] { ReceiveTick(); });
}

void Updater::StopReceiveTick() {
    host_.StopReceiveTick();
}

// A tick can open a box (a bad frame) whose message loop delivers a
// session's end or a signal: the tick counts as an operation, so that the
// close waits until the box and the drain around it have returned.
void Updater::ReceiveTick() {
    if (engine_) {
        const Operation operation(*this);
        engine_->ReceiveTick();
    }
}

void Updater::TurnOnDiagnostics() {
    log_.fDiagLog = 1;
    if (engine_) {
        engine_->fDebugLog = 1;
        engine_->fRxTrace = 1;
    }
}

bool Updater::ConfirmTestFirmware() {
    if (!ui_.testFirmware) {
        return true;
    }
    if (!ui_.testFirmwareAccepted &&
        ui_.boxes.Show(
            {QStringLiteral("このツールには試験用ファームウェアが組み込まれています。\n\n"
                            "試験用ファームウェアを書き込んだI/Fボードは動作しません。\n"
                            "試験用ファームウェアを書き込みますか。"),
             kTestImageMark, MessageBoxes::Icon::Exclamation, MessageBoxes::Buttons::YesNo,
             MessageBoxes::Owner::MainWindow}) != MessageBoxes::Answer::Yes) {
        log_.WriteLog(
            QStringLiteral("NG: ") + kTestImageMark + QStringLiteral("の書き込みを取りやめました"),
            LogLine::Always);
        return false;
    }
    log_.WriteLog(kTestImageMark + QStringLiteral("を書き込みます"), LogLine::Always);
    return true;
}

void Updater::StartWrite() {
    // No board found to write to yet, or an operation (the start-up's board
    // reads, another write) is still using the link: its waits pump events,
    // and Ctrl+S arrives through them.
    if (!engine_ || Busy()) {
        return;
    }
    const Operation operation(*this);
    if (!ConfirmTestFirmware()) {
        return;
    }
    ui_.window.setEnabled(false);
    WriteDeps deps = ui_.write;
    deps.historyFolder = QFileInfo(state_.iniPath).path();
    FirmwareWrite(ctx_, board_, deps).WriteFirmware();
    ui_.window.setEnabled(true);
}

void Updater::ReselectEspota() {
    QString espota = state_.settings.espOtaPath;
    if (espota.isEmpty()) {
        espota = FindBundledEspota(ProgramFolder());
    }
    auto dialog = ui_.makeEspotaDialog();
    if (SelectEspota(*dialog, ui_.boxes, espota, EspotaChoiceFor(EspotaNeed::Optional))) {
        // The user's own choice, even of the bundled uploader, is what the
        // file keeps from now on.
        state_.settings.espOtaPath = espota;
        bundledEspota_.reset();
    }
    ui_.showSelection(state_.settings.espOtaPath, QString());
}

QString Updater::ProgramFolder() const {
    return QFileInfo(state_.programPath).absolutePath();
}

EspotaChoice Updater::EspotaChoiceFor(EspotaNeed need) const {
    return {state_.settings.espotaUrl, ProgramFolder(), need};
}

void Updater::RestartBoard() {
    const Operation operation(*this);
    log_.WriteLog(board_.RestartBoard(kRestartMs) ? QStringLiteral("OK") : QStringLiteral("NG"),
                  LogLine::Always);
}

void Updater::ResetBoard() {
    if (engine_) {
        engine_->ResetBoardLines();
    }
}

void Updater::ShowNetworkAdapters() {
    ListWifiAdapters(ui_.write.adapters(), log_);
}

void Updater::CheckNetwork() {
    if (!ui_.write.networkFacts) {
        return;
    }
    const Operation operation(*this);
    if (state_.WiFi_AP.OTAAddr == 0 && engine_) {
        ApRequests(ctx_, board_).ReadApInfo(state_.WiFi_AP, LogLine::Diagnostic);
    }
    // No write is running, so the board's access point is not up.
    RunNetworkCheck(ui_.write.networkFacts, NetworkCheckTargetFor(state_, BoardNetwork::NotUpYet),
                    ctx_);
}

void Updater::EditBoardParameters() {
    const Operation operation(*this);
    auto dialog = ui_.makeConfigDialog();
    SetBoardParameters(ctx_, board_, *dialog);
}

}  // namespace qvb
