#pragma once

#include <QDir>
#include <QFile>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "ports/com_port_list.h"
#include "tests/support/board_fixture.h"
#include "tests/support/fake_write_ui.h"
#include "updater/updater.h"

namespace qvb::test {

// The COM port dialog as a user who presses "Open" or "キャンセル" on the
// entry already chosen (or on a given one).
class ScriptedComPortDialog final : public ComPortDialog {
public:
    void Prepare(const QString& caption) override { this->caption = caption; }
    void AddPortEntries(const ComPortList& ports) override {
        for (const auto& p : ports.ports) {
            entries << PortEntryText(p);
        }
    }
    int EntryCount() const override { return static_cast<int>(entries.size()); }
    QString EntryText(int index) const override { return entries.value(index); }
    void ChooseEntry(int index) override { chosen = index; }
    int ChosenEntry() const override { return chosen; }
    void SetSpeedCode(int code) override { speed = code; }
    int SpeedCode() const override { return speed; }
    void SetParityCode(int code) override { parity = code; }
    int ParityCode() const override { return parity; }
    bool Exec() override {
        ++execs;
        if (whileOpen) {
            whileOpen();  // what the dialog's message loop delivers
        }
        if (pick >= 0) {
            chosen = pick;
        }
        return open;
    }
    bool NoVerCheck() const override { return false; }
    bool UsbOta() const override { return usbOta; }
    void SetUsbOta(bool on) override { usbOta = on; }

    bool open = true;
    int pick = -1;
    QString caption;
    QStringList entries;
    int chosen = -1;
    int speed = -1;
    int parity = -1;
    bool usbOta = false;
    int execs = 0;
    std::function<void()> whileOpen;
};

// Hands the updater a dialog that lives on in the fixture after the updater
// has dropped it, so a test can look at what was done to it.
class ComPortDialogProxy final : public ComPortDialog {
public:
    explicit ComPortDialogProxy(ScriptedComPortDialog& d) : d_(d) {}
    void Prepare(const QString& caption) override { d_.Prepare(caption); }
    void AddPortEntries(const ComPortList& ports) override { d_.AddPortEntries(ports); }
    int EntryCount() const override { return d_.EntryCount(); }
    QString EntryText(int index) const override { return d_.EntryText(index); }
    void ChooseEntry(int index) override { d_.ChooseEntry(index); }
    int ChosenEntry() const override { return d_.ChosenEntry(); }
    void SetSpeedCode(int code) override { d_.SetSpeedCode(code); }
    int SpeedCode() const override { return d_.SpeedCode(); }
    void SetParityCode(int code) override { d_.SetParityCode(code); }
    int ParityCode() const override { return d_.ParityCode(); }
    bool Exec() override { return d_.Exec(); }
    bool NoVerCheck() const override { return d_.NoVerCheck(); }
    bool UsbOta() const override { return d_.UsbOta(); }
    void SetUsbOta(bool on) override { d_.SetUsbOta(on); }

private:
    ScriptedComPortDialog& d_;
};

class ListPortSource final : public PortSource {
public:
    std::vector<PortInfo> ListPorts() const override {
        ++listings;
        return ports;
    }
    std::vector<PortInfo> ports{{"COM1", "Communications Port"}, {"COM3", "USB Serial Device"}};
    mutable int listings = 0;
};

// Accepts whatever path it is given (or cancels), as the user of the
// uploader selection would.
class ScriptedEspotaDialog final : public EspotaDialog {
public:
    void SetPath(const QString& p) override { path = p; }
    QString Path() const override { return answer.isNull() ? path : answer; }
    void SetDownloadUrl(const QString&) override {}
    bool Exec() override {
        ++execs;
        return ok;
    }
    QString path;
    QString answer;
    bool ok = false;
    int execs = 0;
};

// Hands the updater the fixture's uploader dialog, which keeps what was done
// to it after the updater has dropped the proxy.
class EspotaDialogProxy final : public EspotaDialog {
public:
    explicit EspotaDialogProxy(ScriptedEspotaDialog& d) : d_(d) {}
    void SetPath(const QString& p) override { d_.SetPath(p); }
    QString Path() const override { return d_.Path(); }
    void SetDownloadUrl(const QString& url) override { d_.SetDownloadUrl(url); }
    bool Exec() override { return d_.Exec(); }

private:
    ScriptedEspotaDialog& d_;
};

// The main window's behaviour on the simulated board, every window a fake.
class UpdaterFixture : public BoardFixture {
public:
    explicit UpdaterFixture(sim::Scenario scenario = {}) : BoardFixture(std::move(scenario)) {
        // A real uploader file, so the start-up does not ask for one: named as
        // every platform accepts and written as the platform writes paths.
        espotaPath = QDir::toNativeSeparators(
            state.programPath.left(state.programPath.lastIndexOf('/') + 1) + "espota.exe");
        QFile file(espotaPath);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        state.settings.espOtaPath = espotaPath;
        state.iniPath = MakeIniPath(state.programPath);
    }

    Updater& Make() {
        ui = std::make_unique<UpdaterUi>(UpdaterUi{
            .boxes = boxes,
            .ports = ports,
            .window = {.waitDialogs = &waits,
                       .setStatusText = [this](const QString& t) { status = t; },
                       .setEnabled =
                           [this](bool on) {
                               enabled = on;
                               if (onEnabled) {
                                   onEnabled(on);
                               }
                           }},
            .write = {.ui = writeUi,
                      .runner = noTool,
                      .logPane = &logPane,
                      .firmwareResource = {},
                      .adapters = [] { return QList<NetworkAdapter>{}; },
                      .setWriteCommandAvailable = [this](bool on) { writeOffered = on; }},
            .requestClose = [this] { ++closeRequests; },
            .showSelection =
                [this](const QString& e, const QString& fw) {
                    shownEspota = e;
                    shownFirmware = fw;
                },
            .makeComPortDialog = [this] { return std::make_unique<ComPortDialogProxy>(comDialog); },
            .makeEspotaDialog =
                [this] { return std::make_unique<EspotaDialogProxy>(espotaDialog); },
            .makeConfigDialog = {},
            .makeEngine = [this](const Settings& s, LogPane* m) { return MakeEngine(s, m); },
        });
        updater = std::make_unique<Updater>(host, log, state, *ui);
        return *updater;
    }

    // A board that does not answer the mode reads of the first check, so the
    // start-up offers USB mode.
    static sim::Scenario SilentAtFirstCheck() {
        sim::Scenario s;
        s.silentFirstRequests = 2;
        return s;
    }
    // The start-up with the USB mode offer accepted at once (fixture made
    // with SilentAtFirstCheck).
    Updater& StartAcceptingUsbOffer() {
        state.settings.boardWaitMs = 500;
        state.settings.usbWaitMode = 0;
        boxes.answers = {MessageBoxes::Answer::Yes};
        Updater& u = Make();
        u.RunStartup();
        return u;
    }

    // The start-up runs no uploader.
    class NoToolRunner final : public ToolRunner {
    public:
        bool RunTool(LogPane*, const ToolCommand&, QStringList&, const ToolRunContext&) override {
            return false;
        }
    } noTool;
    QString espotaPath;
    ListPortSource ports;
    fakes::FakeWriteUi writeUi;
    ScriptedComPortDialog comDialog;
    ScriptedEspotaDialog espotaDialog;
    int closeRequests = 0;
    // What the user can do the moment the window is enabled or disabled.
    std::function<void(bool)> onEnabled;
    std::optional<bool> writeOffered;  // the last state of "書き込み開始"
    QString shownEspota;
    QString shownFirmware;
    std::unique_ptr<UpdaterUi> ui;
    std::unique_ptr<Updater> updater;
};

}  // namespace qvb::test
