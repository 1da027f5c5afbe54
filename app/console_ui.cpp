#include "app/console_ui.h"

#include <QDir>
#include <QFileInfo>

#include "link/link_engine.h"
#include "ota/network_check.h"
#include "ota/write_texts.h"
#include "ports/com_port_list.h"
#include "ports/connect_at_startup.h"

namespace qvb::console {

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

void ConsoleLogPane::AppendLine(const QString& text) {
    ++lines_;
    Out() << text << Qt::endl;
}

namespace {

QString AnswerWord(MessageBoxes::Answer answer) {
    return answer == MessageBoxes::Answer::Yes ? QStringLiteral("はい") : QStringLiteral("いいえ");
}

// The answer a terminal run took, with why, on a line of its own.
void PrintAnswer(MessageBoxes::Answer answer, const QString& why) {
    Out() << QStringLiteral("→ ") << AnswerWord(answer) << QStringLiteral("（") << why
          << QStringLiteral("）") << Qt::endl;
}

// The line of the settings file that names the reader's port, as a
// technician on this system would write it.
QString PortSettingExample() {
#ifdef Q_OS_WIN
    return QStringLiteral("ComPort=3（COM3の場合）");
#else
    return QStringLiteral("ComPortName=/dev/ttyUSB0");
#endif
}

}  // namespace

QString MissingSettingsText(const QString& iniPath) {
    return QStringLiteral(
               "設定ファイルがありません: %1\n"
               "このプログラムの設定ファイルは%2です。[Option]に%3などを書いてから"
               "実行してください。")
        .arg(QDir::toNativeSeparators(iniPath), QFileInfo(iniPath).fileName(),
             PortSettingExample());
}

ConsoleAnswer ConsoleMessageBoxes::AnswerFor(const QString& caption) const {
    for (const ConsoleAnswer& known : answers_) {
        if (known.caption == caption) {
            return known;
        }
    }
    return {caption, Answer::No, QStringLiteral("画面なしの実行では安全な答えを選びます")};
}

MessageBoxes::Answer ConsoleMessageBoxes::Show(const Request& request) {
    QTextStream& stream = request.icon == Icon::Error ? Err() : Out();
    stream << "[" << (request.caption.isEmpty() ? QStringLiteral("メッセージ") : request.caption)
           << "] " << QString(request.text).replace(QLatin1Char('\n'), QLatin1Char(' '))
           << Qt::endl;
    if (request.buttons != Buttons::YesNo) {
        return request.buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    const ConsoleAnswer chosen = AnswerFor(request.caption);
    PrintAnswer(chosen.answer, chosen.note);
    return chosen.answer;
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
    Out() << kNetworkCheckQuestion << Qt::endl;
    if (continueDespiteFindings) {
        PrintAnswer(MessageBoxes::Answer::Yes,
                    QStringLiteral("--continue-despite-network-findingsの指定による"));
    } else {
        PrintAnswer(MessageBoxes::Answer::No,
                    QStringLiteral("書き込みが失敗する原因が見つかったため。「はい」にするには"
                                   "--continue-despite-network-findingsを指定します"));
    }
    return continueDespiteFindings;
}

void ConsoleWriteUi::ShowResult(WriteResult shown) {
    result = shown;
    Out() << "[書き込み結果] " << ResultPageLine(WriteResultPageFor(shown)) << Qt::endl;
}

void ConsoleComPortDialog::AddPortEntries(const ComPortList& ports) {
    for (const ComPortRecord& port : ports.ports) {
        entries_ << PortEntryText(port);
    }
}

bool ConsoleComPortDialog::Exec() {
    // Another serial port may be anything (a modem, another device): frames
    // meant for the board are never sent to it.
    if (link::LinkTypeFor(settings_.linkTypeCode) == link::LinkType::Serial &&
        (chosen_ < 0 || !IsStoredPort(EntryPortName(entries_.value(chosen_)), settings_))) {
        storedPortMissing_ = true;
        Err() << QStringLiteral(
                     "設定ファイルのCOMポート「%1」が見つかりません。"
                     "リーダーのUSBケーブルの接続を確認してください。")
                     .arg(StoredPortName(settings_))
              << Qt::endl;
        return false;
    }
    if (chosen_ >= 0) {
        Out() << "COM Port  : " << entries_.value(chosen_) << Qt::endl;
    }
    return !entries_.isEmpty();
}

bool ConsoleEspotaDialog::Exec() {
    Err() << EspotaDisplayName() << QStringLiteral("が見つかりません: ")
          << QDir::toNativeSeparators(path_) << Qt::endl;
    return false;
}

}  // namespace qvb::console
