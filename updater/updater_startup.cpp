#include <QDir>
#include <QFileInfo>

#include "core/ascii_path.h"
#include "core/capped_file.h"
#include "updater/compatibility.h"
#include "updater/program_start.h"
#include "updater/updater.h"

namespace qvb {

namespace {

const QString kFirmwareFault = QStringLiteral(
    "ファームウェアの異常を検出しました。\n\n接続の確認およびソフトと接続製品を再起動してください"
    "。");
const QString kUnsupportedBoard =
    QStringLiteral("対応外のI/Fボードです。\n\nお使いのI/Fボード対応のツールをお使いください。");

// Why the stored uploader was passed over, as the check saw it.
QString StoredEspotaRefusal(EspotaPathCheck check) {
    switch (check) {
        case EspotaPathCheck::Missing:
            return QStringLiteral("が見つかりません");
        case EspotaPathCheck::NotExecutable:
            return QStringLiteral("は実行できません");
        case EspotaPathCheck::Ok:
        case EspotaPathCheck::Invalid:
            break;
    }
    return QStringLiteral("は使用できません");
}

// stored is App_ESPOta made absolute, refused as check says. The stored
// path and the bundled one stand on lines of their own, so that each reads
// from its start in the log pane.
QStringList BundledEspotaLines(const QString& stored, EspotaPathCheck check,
                               const QString& bundled) {
    QStringList lines;
    if (!stored.isEmpty()) {
        lines << QStringLiteral("設定ファイルのApp_ESPOta「%1」%2。")
                     .arg(stored, StoredEspotaRefusal(check));
    }
    lines << QStringLiteral("同梱の%1を使用します（%2）。").arg(EspotaDisplayName(), bundled);
    return lines;
}

}  // namespace

void Updater::ShowError(const QString& text, const QString& caption) {
    if (state_.stopRequested) {
        return;  // the program is ending: nobody is left to answer
    }
    ui_.boxes.Show({text, caption, MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok,
                    MessageBoxes::Owner::MainWindow});
}

bool Updater::CheckProgramPath() {
    if (IsAsciiPath(state_.programPath)) {
        return true;
    }
    ShowError(
        QDir::toNativeSeparators(state_.programPath) +
            QStringLiteral(
                "\n\n上記のアップデートツール実行パスに\n半角英数字以外の文字が含まれています。\n"
                "有効なパスにツールを移動してから再度実行してください。"),
        QStringLiteral("実行パスのエラー"));
    return false;
}

bool Updater::CheckRomVersionRule() {
    if (!board_.ReadRomVersion()) {
        log_.WriteLog(QStringLiteral("QVB-ROMVer : 取得失敗"), LogLine::Always);
        ShowError(kFirmwareFault);
        return false;
    }
    log_.WriteLog(QStringLiteral("QVB-ROMVer : ") + state_.RomVersion, LogLine::Always);
    switch (CheckRomVersion(state_.RomVersion, state_.firmwareId)) {
        case RomCheck::UnsupportedBoard:
            ShowError(kUnsupportedBoard, QStringLiteral("エラー"));
            return false;
        case RomCheck::UnsupportedVersion:
            ShowError(QStringLiteral("対応外のROMバージョンです。\n\n対応するROMバージョンのツール"
                                     "をお使いください。"),
                      QStringLiteral("エラー"));
            return false;
        case RomCheck::Supported:
            return true;
    }
    return false;
}

bool Updater::CheckModelRule() {
    if (!board_.ReadModelName()) {
        log_.WriteLog(QStringLiteral("QVB-ModelName : 取得失敗"), LogLine::Always);
        ShowError(
            QStringLiteral("モデル名を認識できませんでした。\n\n接続の確認およびソフトと接続製品を"
                           "再起動してください。"));
        return false;
    }
    log_.WriteLog(QStringLiteral("QVB-ModelName : ") + state_.modelName, LogLine::Always);
    if (!IsAcceptedModel(state_.modelName, state_.settings.acceptedModel)) {
        ShowError(kUnsupportedBoard, QStringLiteral("エラー"));
        return false;
    }
    return true;
}

// The program carries its own uploader: it asks for one only when it stands
// without it (an .exe copied on its own).
bool Updater::SelectEspotaAtStart() {
    QString& espota = state_.settings.espOtaPath;
    const QString stored = espota;
    espota = AbsoluteEspotaPath(stored, ProgramFolder());
    const EspotaPathCheck check = CheckEspotaPath(espota);
    if (check == EspotaPathCheck::Ok) {
        return true;
    }
    const QString bundled = FindBundledEspota(ProgramFolder());
    if (!bundled.isEmpty()) {
        for (const QString& line : BundledEspotaLines(espota, check, bundled)) {
            log_.WriteLog(line, LogLine::Always);
        }
        bundledEspota_ = BundledEspotaUse{stored, bundled};
        espota = bundled;
        return true;
    }
    auto dialog = ui_.makeEspotaDialog();
    return SelectEspota(*dialog, ui_.boxes, espota, EspotaChoiceFor(EspotaNeed::Mandatory));
}

void Updater::ReportSettingsLoad() {
    for (const Settings::Refused& refused : state_.settings.refused) {
        log_.WriteLog(RefusedSettingText(refused, state_.iniPath), LogLine::Always);
    }
    if (state_.settings.fileTooLarge) {
        ShowError(FileTooLargeText(state_.iniPath) + QStringLiteral("\n\n既定の設定で起動します。"),
                  QStringLiteral("設定ファイル"));
    }
}

void Updater::ReportIgnoredArguments() {
    for (const QString& argument : TakeIgnoredArguments()) {
        log_.WriteLog(
            QStringLiteral("起動時の引数を無視しました（オプションではありません）: ") + argument,
            LogLine::Always);
    }
}

void Updater::RunStartup() {
    // A start-up still due when the program has closed (a window closed
    // before its first paint or its fallback) would open the port with no
    // close left to restore the board's mode.
    if (closed_) {
        return;
    }
    const Operation operation(*this);
    // The connection enables the window again before the board's version,
    // model and target are checked; the write is offered only once all of
    // them have passed.
    ui_.write.setWriteCommandAvailable(false);
    ReportIgnoredArguments();
    ReportSettingsLoad();
    bool ok = !state_.stopRequested && CheckProgramPath();
    if (ok) {
        auto dialog = ui_.makeComPortDialog();
        // Building the dialog and listing the ports each hold the event loop
        // for some tens of milliseconds on a slow PC: the window's own events
        // run in between, so that it never stands still for both at once.
        host_.ProcessPending();
        // An engine made after the hidden switch was used logs like the rest.
        const EngineFactory makeEngine = [this](const Settings& s, LogPane* logPane) {
            auto engine = ui_.makeEngine(s, logPane);
            engine->fDebugLog = engine->fRxTrace = log_.fDiagLog;
            return engine;
        };
        StartupConnection connection{*dialog,           ui_.ports, makeEngine,
                                     ui_.write.logPane, engine_,   [this] { AskToClose(); }};
        if (ConnectAtStartup(ctx_, board_, connection) == BoardSearch::Found) {
            log_.WriteLog(QStringLiteral("COM Port : ") + engine_->PortName(), LogLine::Diagnostic);
            log_.WriteLog(
                QStringLiteral("COM Speed: ") + engine_->SpeedText() + QStringLiteral("bps"),
                LogLine::Diagnostic);
        } else {
            // Also after a cancelled port dialog or a port that did not open:
            // the close they asked for comes once the start-up has returned,
            // after this box.
            ShowError(QStringLiteral(
                "I/Fボードの接続を確認できませんでした。\n\n接続と設定の確認およびソフ"
                "トと接続製品を再起動してください。"));
            ok = false;
        }
    }
    // Once the program is asked to end, nothing more is read from the board.
    const auto goOn = [this, &ok] { return ok && !state_.stopRequested; };
    ok = goOn() && CheckRomVersionRule();
    ok = goOn() && CheckModelRule();
    if (goOn() && !board_.ReadTargetId()) {
        ShowError(kFirmwareFault);
        ok = false;
    }
    ok = goOn() && SelectEspotaAtStart();
    if (ok) {
        ui_.showSelection(state_.settings.espOtaPath, QStringLiteral("Ver : ") + state_.firmwareId);
        ui_.write.setWriteCommandAvailable(true);
    } else {
        AskToClose();
    }
}

}  // namespace qvb
