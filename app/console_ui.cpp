#include "app/console_ui.h"

#include "ota/network_check.h"
#include "ota/write_texts.h"
#include "ports/com_port_list.h"

namespace qvb::console {

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

void ConsoleLogPane::AppendLine(const QString& text) {
    ++lines_;
    Out() << text << Qt::endl;
}

MessageBoxes::Answer ConsoleMessageBoxes::Show(const Request& request) {
    Out() << "[" << (request.caption.isEmpty() ? QStringLiteral("メッセージ") : request.caption)
          << "] " << QString(request.text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    return request.buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
}

namespace {

// Prints the step and each tenth of an upload; the dots are left out.
class ConsoleWaitDialog final : public WaitDialog {
public:
    void SetCaption(const QString&) override {}
    void SetStepText(const QString& text) override { Out() << text << Qt::endl; }
    void SetButtonVisible(bool) override {}
    void SetProgressVisible(bool) override {}
    void SetMarquee(bool) override {}
    void ShowWritingCaption() override { Out() << QStringLiteral("書き込み中") << Qt::endl; }
    void SetActivityDots(const QString&) override {}
    void SetUploadPercent(int percent) override {
        if (percent / 10 != shown_ / 10) {
            shown_ = percent;
            Out() << percent << "%" << Qt::endl;
        }
    }
    void SetUploadStatus(const QString&) override {}
    void Show() override {}
    void Close() override {}

private:
    int shown_ = 0;
};

}  // namespace

std::unique_ptr<WaitDialog> ConsoleWaitDialogFactory::Create() {
    return std::make_unique<ConsoleWaitDialog>();
}

bool ConsoleWriteUi::ConfirmAccessPoint(const QString& apName, const QString&) {
    // The password is for joining by hand; the terminal run has nothing to join.
    Out() << "SSID      : " << apName << Qt::endl;
    return true;
}

bool ConsoleWriteUi::ContinueDespiteNetworkFindings(const QStringList&) {
    // The findings are in the log already; the answer was given on the command line.
    Out() << kNetworkCheckQuestion << " "
          << (continueDespiteFindings ? QStringLiteral("はい") : QStringLiteral("いいえ"))
          << Qt::endl;
    return continueDespiteFindings;
}

void ConsoleWriteUi::ShowResult(int code) {
    result = code;
    const WriteResultPage page = WriteResultPageFor(code);
    Out() << "[書き込み結果] " << page.headline << " " << QString(page.detail).simplified()
          << Qt::endl;
}

void ConsoleComPortDialog::AddPortEntries(const ComPortList& ports) {
    for (const ComPortRecord& port : ports.Ports) {
        entries_ << PortEntryText(port);
    }
}

bool ConsoleComPortDialog::Exec() {
    if (chosen_ >= 0) {
        Out() << "COM Port  : " << entries_.value(chosen_) << Qt::endl;
    }
    return !entries_.isEmpty();
}

bool ConsoleEspotaDialog::Exec() {
    Out() << QStringLiteral("espota が見つかりません: ") << path_ << Qt::endl;
    return false;
}

}  // namespace qvb::console
