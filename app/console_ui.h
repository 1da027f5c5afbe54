#pragma once

#include <QTextStream>

#include <optional>
#include <vector>

#include "board/wait_dialog.h"
#include "core/log_pane.h"
#include "core/message_boxes.h"
#include "ota/espota_selection.h"
#include "ota/write_ui.h"
#include "ports/com_port_dialog.h"
#include "settings/settings.h"

namespace qvb::console {

// The updater's windows for a terminal: every line, question and result is
// printed; errors go to standard error, the rest to standard output. Every
// question is answered from the command line, or with its safe answer, and
// the answer is printed with the question.
QTextStream& Out();
QTextStream& Err();

class ConsoleLogPane final : public LogPane {
public:
    int LineCount() const override { return lines_; }
    void Clear() override { lines_ = 0; }
    void AppendLine(const QString& text) override;

private:
    int lines_ = 0;
};

// How the terminal answers a Yes/No question, known by its caption; the note
// tells the reader why (the option that changes it).
struct ConsoleAnswer {
    QString caption;
    MessageBoxes::Answer answer = MessageBoxes::Answer::No;
    QString note;
};

// Why the run stops without its settings file: its path, its name (the
// window's file is another), and the line that names the port.
QString MissingSettingsText(const QString& iniPath);

class ConsoleMessageBoxes final : public MessageBoxes {
public:
    explicit ConsoleMessageBoxes(std::vector<ConsoleAnswer> answers = {})
        : answers_(std::move(answers)) {}
    Answer Show(const Request& request) override;
    void Beep() override {}

private:
    ConsoleAnswer AnswerFor(const QString& caption) const;
    std::vector<ConsoleAnswer> answers_;
};

class ConsoleWaitDialogFactory final : public WaitDialogFactory {
public:
    std::unique_ptr<WaitDialog> Create() override;
};

class ConsoleWriteUi final : public WriteUi {
public:
    bool ConfirmAccessPoint(const QString& apName, const QString& apPassword) override;
    // Answered by --continue-despite-network-findings; no by default.
    bool ContinueDespiteNetworkFindings(const QStringList& findingLines) override;
    void ShowResult(WriteResult shown) override;
    std::optional<WriteResult> result;
    bool continueDespiteFindings = false;
};

// Takes the port the settings name, at the stored speed, and no other: when
// that port is not in the system's list, it says so and opens nothing.
class ConsoleComPortDialog final : public ComPortDialog {
public:
    // storedPortMissing is set when the refusal happened; the caller's run
    // outlives the dialog.
    ConsoleComPortDialog(Settings settings, bool& storedPortMissing)
        : settings_(std::move(settings)), storedPortMissing_(storedPortMissing) {}
    void Prepare(const QString&) override {}
    void AddPortEntries(const ComPortList& ports) override;
    int EntryCount() const override { return static_cast<int>(entries_.size()); }
    QString EntryText(int index) const override { return entries_.value(index); }
    void ChooseEntry(int index) override { chosen_ = index; }
    int ChosenEntry() const override { return chosen_; }
    void SetSpeedCode(int code) override { speed_ = code; }
    int SpeedCode() const override { return speed_; }
    void SetParityCode(int code) override { parity_ = code; }
    int ParityCode() const override { return parity_; }
    bool Exec() override;
    bool NoVerCheck() const override { return false; }
    bool UsbOta() const override { return usbOta_; }
    void SetUsbOta(bool on) override { usbOta_ = on; }

private:
    Settings settings_;
    bool& storedPortMissing_;
    QStringList entries_;
    int chosen_ = -1;
    int speed_ = 0;
    int parity_ = 0;
    bool usbOta_ = false;
};

// Nobody can browse in a terminal: the stored path must already be right.
class ConsoleEspotaDialog final : public EspotaDialog {
public:
    void SetPath(const QString& path) override { path_ = path; }
    QString Path() const override { return path_; }
    void SetDownloadUrl(const QString&) override {}
    bool Exec() override;

private:
    QString path_;
};

}  // namespace qvb::console
