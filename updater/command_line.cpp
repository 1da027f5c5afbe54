/*
 * Turns the arguments of the window program or the headless one into a CommandLine, and that into
 * the text, stream and exit status to reply with. One option table serves both parsing and help,
 * so an option is accepted and described for the same programs. ArgumentsOf copies the arguments
 * before Qt reads them, ArgumentsTakenByQt finds what Qt removed, and ReadCommandLine refuses the
 * whole line if anything was. ReplyTo comes last and has nothing to say for a normal run.
 */
#include "updater/command_line.h"

#include <QDir>

#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "dialogs/version_string.h"
#include "ota/espota_selection.h"
#include "resources/firmware/firmware_info.h"
#include "updater/program_start.h"

namespace qvb {

namespace {

constexpr int kFileVersionIndex = 2;
constexpr int kProductNameIndex = 7;

// One row of the option table. apply is a plain function pointer, so its lambda can capture
// nothing and works only on the CommandLine it is given.
struct Option {
    QString name;
    QString help;
    std::vector<Program> programs;
    void (*apply)(CommandLine&);
    QString helpInWindow = {};  // where the window does otherwise; empty: as help
};

// Built at the first call and never changed, so the pointers FindOption hands out stay valid. The
// order of the rows is the order in the help text, and a row must list a program to be accepted or
// shown there.
const std::vector<Option>& Options() {
    static const std::vector<Option> options{
        {QStringLiteral("--help"),
         QStringLiteral("この説明を表示して終了します。"),
         {Program::Window, Program::Headless},
         [](CommandLine& c) { c.action = CommandLineAction::ShowHelp; }},
        {QStringLiteral("-h"),
         QStringLiteral("--helpと同じです。"),
         {Program::Window, Program::Headless},
         [](CommandLine& c) { c.action = CommandLineAction::ShowHelp; }},
        {QStringLiteral("--version"),
         QStringLiteral("ツールのバージョンと組み込みファームウェア（バージョン、プロジェクト、"
                        "SHA-256）を表示して終了します。"),
         {Program::Window, Program::Headless},
         [](CommandLine& c) { c.action = CommandLineAction::ShowVersion; }},
        {QStringLiteral("--accept-test-firmware"),
         QStringLiteral("試験用ファームウェアが組み込まれているとき、書き込みます。"
                        "指定しないと書き込みません。"),
         {Program::Window, Program::Headless},
         [](CommandLine& c) { c.testFirmware = TestFirmwareConsent::Given; },
         QStringLiteral("試験用ファームウェアが組み込まれているとき、書き込む前の確認を省きます。"
                        "指定しないと書き込むたびに確認します。")},
        {QStringLiteral("--usb-mode-retry"),
         QStringLiteral("I/Fボードに接続できないとき、動作モードをUSBモードに変更して再接続します"
                        "（終了時に動作モードを手動で再選択する必要があります）。"
                        "指定しないと再接続しません。"),
         {Program::Headless},
         [](CommandLine& c) { c.usbModeRetry = UsbModeRetry::Accept; }},
        {QStringLiteral("--skip-network-check"),
         QStringLiteral("アップロード前のネットワーク診断を行いません。"),
         {Program::Headless},
         [](CommandLine& c) { c.networkCheck = NetworkCheckChoice::Skip; }},
        {QStringLiteral("--continue-despite-network-findings"),
         QStringLiteral("ネットワーク診断で書き込みが失敗する原因が見つかっても書き込みを続けます。"
                        "指定しないと書き込みを中止します。"),
         {Program::Headless},
         [](CommandLine& c) { c.networkFindings = NetworkFindingsAnswer::Continue; }},
    };
    return options;
}

// Without --accept-test-firmware the window asks before each write while the headless program does
// not write at all, so one text cannot serve both.
const QString& HelpIn(const Option& option, Program program) {
    return program == Program::Window && !option.helpInWindow.isEmpty() ? option.helpInWindow
                                                                        : option.help;
}

bool Offers(const Option& option, Program program) {
    return std::find(option.programs.begin(), option.programs.end(), program) !=
           option.programs.end();
}

// The match is exact, so "--Help" and "--help=1" both find nothing. Nor does an option of the
// other program: --usb-mode-retry is unknown to the window.
const Option* FindOption(const QString& name, Program program) {
    for (const Option& option : Options()) {
        if (option.name == name && Offers(option, program)) {
            return &option;
        }
    }
    return nullptr;
}

// A line break pasted into a shortcut's target, a line or paragraph
// separator, or a format character: a right-to-left override shows the rest
// of the line backwards, so "--x\u202Enib.exe" reads as "--xexe.bin".
bool BreaksOrTurnsTheLine(char32_t c) {
    // A tab is a control character and is caught; a plain space belongs to another category and
    // passes.
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

// The argument as one line that reads as it is: each such character shows
// as "?". By code point, so that a format character beyond the first plane
// (a tag character) is caught too.
QString Shown(const QString& argument) {
    QList<uint> codePoints = argument.toUcs4();
    for (uint& c : codePoints) {
        if (BreaksOrTurnsTheLine(c)) {
            c = '?';
        }
    }
    // The size is passed because the list has no closing zero at which fromUcs4 could stop.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                             codePoints.size());
}

// Every refusal is worded here, so callers pass the argument raw and it is made readable in one
// place.
QString Refusal(const QString& what, const QString& argument) {
    return what + QStringLiteral(": ") + Shown(argument) +
           QStringLiteral("（使い方は--helpで表示します）");
}

// A word that is no option: a path, a file name.
bool IsStray(const QString& argument) {
    // An empty argument counts as stray too; a lone "-" does not and ends up as an unknown option.
    return !argument.startsWith(QLatin1Char('-'));
}

// Why an argument is refused: a switch given a value, an option this program
// does not have, or a word that is no option at all.
QString RefusalFor(const QString& argument, Program program) {
    // For "--help=1" the name before the sign is a known option, so the value is what is wrong.
    // "--foo=1" falls through to the unknown option, and "=x" has no name to look up and is an
    // extra word.
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals > 0 && FindOption(argument.left(equals), program)) {
        return Refusal(QStringLiteral("このオプションは値を取りません"), argument);
    }
    if (!IsStray(argument)) {
        return Refusal(QStringLiteral("不明なオプションです"), argument);
    }
    return Refusal(QStringLiteral("余分な引数です"), argument);
}

QString ExitStatusText(Program program) {
    if (program == Program::Window) {
        return QStringLiteral(
                   "  0   正常に終了しました\n"
                   "  1   ほかのアップデートツールが実行中のため起動しませんでした\n"
                   "  %1   コマンドラインに誤りがあります\n")
            .arg(kWindowUsageError);
    }
    // Chained arg calls fill the lowest marker left, so the name goes to %1 and the status to %2.
    // The other statuses are written out in the text and must be kept in step by hand.
    return QStringLiteral(
               "0～3は書き込みの結果コード（結果画面と同じ）、10以上は書き込みの結果が"
               "出なかった理由です。\n"
               "  0   書き込みが正常に完了しました\n"
               "  1   書き込みを中止しました\n"
               "  2   タイムアウトしました\n"
               "  3   %1でエラーが発生しました\n"
               "  10  I/Fボードとの接続が確立せず、書き込みを始めませんでした\n"
               "  11  Ctrl+Cなどで中断しました（I/Fボードの動作モードは元に戻します）\n"
               "  12  ほかのアップデートツールが実行中です\n"
               "  13  試験用ファームウェアが組み込まれていて、--accept-test-firmwareがありません\n"
               "  14  設定ファイルがないか、設定ファイルのCOMポートが見つかりません\n"
               "  %2  コマンドラインに誤りがあります（何も始めませんでした）\n")
        .arg(EspotaDisplayName())
        .arg(kHeadlessUsageError);
}

}  // namespace

int UsageErrorStatus(Program program) {
    return program == Program::Window ? kWindowUsageError : kHeadlessUsageError;
}

CommandLine ReadCommandLine(const QStringList& arguments, Program program,
                            const QStringList& takenByQt) {
    // Checked before anything else, as an option that Qt took for itself would otherwise pass
    // without a word. The message names only the first one.
    if (!takenByQt.isEmpty()) {
        CommandLine refused;
        refused.action = CommandLineAction::Refuse;
        refused.error = Refusal(QStringLiteral("不明なオプションです"), takenByQt.first());
        return refused;
    }
    CommandLine line;
    // The first entry is the program itself.
    for (const QString& argument : arguments.mid(1)) {
        // A file dropped on the window program must not keep it from starting, so such words are
        // set aside before the lookup. The headless program lets them run on into the refusal
        // below.
        if (program == Program::Window && IsStray(argument)) {
            line.ignoredArguments << Shown(argument);
            continue;
        }
        const Option* option = FindOption(argument, program);
        if (!option) {
            // A fresh object, so that options applied before the bad one leave no trace in the
            // result.
            CommandLine refused;
            refused.action = CommandLineAction::Refuse;
            refused.error = RefusalFor(argument, program);
            return refused;
        }
        // apply may overwrite the action, so an earlier choice is saved and put back: in
        // "--version --help" the second sets ShowHelp and ShowVersion is restored. Reading goes on
        // after either, so "--help --foo" is still refused.
        const CommandLineAction before = line.action;
        option->apply(line);
        if (before != CommandLineAction::Run) {
            line.action = before;  // the first of --help and --version wins
        }
    }
    return line;
}

// Each QByteArray copies its bytes, so the list does not change when Qt later edits argv. For the
// list from before, call this ahead of creating the application object.
QList<QByteArray> ArgumentsOf(int argc, const char* const* argv) {
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }
    return arguments;
}

// Qt only removes: what after keeps stands in before in the same order.
QStringList ArgumentsTakenByQt(const QList<QByteArray>& before, const QList<QByteArray>& after) {
    QStringList taken;
    qsizetype kept = 0;
    // Walks before with one position in after. With before {p, -style, x, --help} and after {p,
    // --help}, p matches, -style and x differ from --help and are taken, then --help matches. Of
    // equal neighbours the later one counts as taken.
    for (const QByteArray& argument : before) {
        if (kept < after.size() && argument == after[kept]) {
            ++kept;
        } else {
            taken << QString::fromLocal8Bit(argument);
        }
    }
    return taken;
}

QString UsageText(Program program, const QString& programName, const QString& iniPath) {
    QString text = QStringLiteral("使い方: ") + programName + QStringLiteral(" [オプション]\n\n");
    text += program == Program::Window
                ? QStringLiteral(
                      "PL7シリーズRFIDリーダーのI/Fボードに、組み込みのファームウェアを"
                      "Wi-Fiで書き込みます。\nオプションでない引数（プログラムにドロップした"
                      "ファイルなど）は使わず、ログに記録します。\n")
                : QStringLiteral(
                      "PL7シリーズRFIDリーダーのI/Fボードに、組み込みのファームウェアを"
                      "画面なしで書き込みます。\n設定ファイルのCOMポートだけを使い、"
                      "ログを標準出力に、エラーを標準エラー出力に出します。\n"
                      "画面で尋ねる質問には、オプションがなければ安全な答えを選びます。"
                      "\n");
    text += QStringLiteral("\nオプション:\n");
    for (const Option& option : Options()) {
        if (Offers(option, program)) {
            // The two-argument form of arg fills both markers in one pass, so a percent sign in a
            // help text is not mistaken for a marker.
            text += QStringLiteral("  %1\n      %2\n").arg(option.name, HelpIn(option, program));
        }
    }
    text += QStringLiteral("\n設定ファイル:\n  ") + QDir::toNativeSeparators(iniPath) +
            QStringLiteral("\n\n終了ステータス:\n") + ExitStatusText(program);
    return text;
}

// Help and version leave the stream and status at the defaults of CommandLineReply; only a refusal
// names the error stream and the program's own usage status.
CommandLineReply ReplyTo(const CommandLine& line, Program program, const QString& programPath) {
    switch (line.action) {
        case CommandLineAction::Run:
            return {};
        case CommandLineAction::ShowHelp:
            return {UsageText(program, QFileInfo(programPath).completeBaseName(),
                              SettingsPathShownFor(programPath))};
        case CommandLineAction::ShowVersion:
            return {VersionText()};
        case CommandLineAction::Refuse:
            return {QFileInfo(programPath).completeBaseName() + QStringLiteral(": ") + line.error,
                    CommandLineReply::Stream::Error, UsageErrorStatus(program)};
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new action is not handled.
    return {};
}

// The first line describes the tool itself, the rest the firmware built into it.
QString VersionText() {
    const FirmwareInfo& firmware = EmbeddedFirmwareInfo();
    return ReadVersionString(kProductNameIndex) + QStringLiteral(" ") +
           ReadVersionString(kFileVersionIndex) + QStringLiteral("\n") +
           FirmwareVersionText(firmware) + QStringLiteral("\nProject ") + firmware.projectName;
}

}  // namespace qvb
