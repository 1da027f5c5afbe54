/*
 * Plays the user of the updater by sending keys to its windows, and judges each run from outside
 * by the board's trace, the console mirror and the files left on disk. A test starts through the
 * port dialog, may write, and closes last, since closing also stops the simulator. Trace and
 * console only grow, so each step notes their length first and later searches begin at that
 * offset; this keeps earlier traffic from satisfying a check. Message boxes are found through the
 * console, and the loops that wait for a result or for the exit answer them as they go, because an
 * open box could hold the updater up.
 */
#include "updater_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qvb::e2e {
namespace {

const QString kMessageTag = QStringLiteral("qvb.user: message: ");
// Captures the page number of the result dialog, which Write stores as resultCode.
const QRegularExpression kResultLine(QStringLiteral("qvb\\.user: result: (\\d+) "));

// xdotool takes POSIX extended expressions: a caption is matched as it stands.
QString ExactTitle(const QString& caption) {
    // A caption "A (1)" becomes "^A \(1\)$"; the anchors keep a longer title that merely contains
    // the caption from matching.
    QString escaped;
    for (const QChar c : caption) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c)) {
            escaped += u'\\';
        }
        escaped += c;
    }
    return u'^' + escaped + u'$';
}

}  // namespace

// The \S\S parts let any two characters stand for frame bytes that vary. Without data the pattern
// ends before the payload, so a request with any payload matches.
QString Request(const QString& name, const QString& data) {
    QString pattern = QStringLiteral("RX \\S\\S %1 02 \\S\\S 45 \\S\\S").arg(name);
    if (!data.isEmpty()) {
        pattern += QLatin1Char(' ') + data;
    }
    return pattern;
}

// The result is the end of the matched line, just before its newline, so passing it back as `from`
// finds later lines only. The pattern is joined in as it stands: alternatives in it need their own
// group. Check for -1 before using the result as an offset.
qsizetype FindLine(const QString& trace, const QString& pattern, qsizetype from) {
    const QRegularExpression line(QStringLiteral("(^|\\n)") + pattern + QStringLiteral("[^\\n]*"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(trace, from);
    return m.hasMatch() ? m.capturedEnd() : -1;
}

// The restart is searched from the end of the set-mode line, so one that came before the mode was
// written does not count.
bool ModeRestoredAfter(const QString& trace, qsizetype from) {
    const qsizetype setMode =
        FindLine(trace, Request(QStringLiteral("set-mode"), QStringLiteral("01 03 00")), from);
    return setMode >= 0 && FindLine(trace, Request(QStringLiteral("restart")), setMode) >= 0;
}

// Skipping here keeps the test body from running, so a machine without the tools reports a skip
// and not a failure.
void UpdaterSession::SetUp() {
    const QString missing = XDisplay::MissingTools();
    if (!missing.isEmpty()) {
        GTEST_SKIP() << "not installed: " << missing.toStdString()
                     << " (scripts/bootstrap installs them)";
    }
}

// Needs a setup with cli off: the rig returns early for the terminal front end and leaves
// PortDialog() empty. Callers wrap this in ASSERT_NO_FATAL_FAILURE, as its assertions end only
// this function.
void UpdaterSession::StartThroughPortDialog(const RigSetup& setup) {
    ASSERT_TRUE(rig_.Start(setup)) << rig_.Error().toStdString();
    ASSERT_TRUE(rig_.Display().FocusAndKey(rig_.PortDialog(), {QStringLiteral("Return")}));
}

void UpdaterSession::StartReady(const RigSetup& setup) {
    ASSERT_NO_FATAL_FAILURE(StartThroughPortDialog(setup));
    ASSERT_TRUE(rig_.WaitUntilReady(kStartupMs)) << rig_.BoardTrace().toStdString();
}

// UpdaterExited both waits up to 50 ms and tests for exit code 0. An updater that crashed or ended
// with another code therefore gives false, but only once timeoutMs has passed.
bool UpdaterSession::AnswerUntilExit(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!rig_.UpdaterExited(50)) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        AnswerMessages();
    }
    return true;
}

// Works through the console from consoleSeen_, so each reported message is handled once over the
// whole session, whichever method calls this.
QStringList UpdaterSession::AnswerMessages() {
    QStringList answered;
    const QString console = rig_.Console();
    qsizetype at = console.indexOf(kMessageTag, consoleSeen_);
    while (at >= 0) {
        const qsizetype end = console.indexOf(u'\n', at);
        // consoleSeen_ stays where it is, so the next call finds the whole line.
        if (end < 0) {
            break;  // the line is still being written
        }
        const QString message = console.mid(at + kMessageTag.size(), end - at - kMessageTag.size());
        // Moved on before the box is handled, so a box that fails the checks below is not tried
        // again.
        consoleSeen_ = end;
        const QString caption = message.section(QStringLiteral(" | "), 0, 0);
        const QString box = rig_.Display().WaitForWindow(ExactTitle(caption), kWindowMs);
        EXPECT_FALSE(box.isEmpty()) << "no window for the message " << message.toStdString();
        const QString key =
            declined_.contains(caption) ? QStringLiteral("Escape") : QStringLiteral("Return");
        EXPECT_TRUE(rig_.Display().FocusAndKey(box, {key}));
        // Waiting for the box to go keeps a following one with the same caption from being
        // confused with it.
        EXPECT_TRUE(rig_.Display().WindowGone(box, kWindowMs)) << message.toStdString();
        answered << message;
        at = console.indexOf(kMessageTag, consoleSeen_);
    }
    messages_ += answered;
    return answered;
}

// Uses EXPECT and ADD_FAILURE because gtest's fatal assertions need a function returning void. On
// an early return the defaults stand, among them resultShown false and firmwareFileLeft true, so
// later checks fail too.
WriteRun UpdaterSession::Write(const Intervention& intervention) {
    WriteRun run;
    const XDisplay& x = rig_.Display();
    const QString main = x.WaitForWindow(kMainWindowTitle, kWindowMs);
    EXPECT_FALSE(main.isEmpty());
    EXPECT_TRUE(x.FocusAndKey(main, {QStringLiteral("ctrl+s")}));
    const QString confirm = x.WaitForWindow(kConfirmTitle, kWindowMs);
    if (confirm.isEmpty()) {
        ADD_FAILURE() << "no confirmation dialog";
        return run;
    }
    // Both offsets are taken before Return is pressed, so the write's first request lies behind
    // them. BoardTrace also spins for 100 ms, which must not count in the time measured below.
    run.traceAtConfirm = rig_.BoardTrace().size();
    run.consoleAtConfirm = rig_.Console().size();
    const qint64 cpuBefore = CpuTimeMs(rig_.UpdaterPid());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(x.FocusAndKey(confirm, {QStringLiteral("Return")}));
    const QString result = WaitForResult(&run, clock, intervention);
    run.confirmedToResultMs = clock.elapsed();
    run.updaterCpuMs = CpuTimeMs(rig_.UpdaterPid()) - cpuBefore;
    if (result.isEmpty()) {
        ADD_FAILURE() << "no result dialog; board trace:\n"
                      << rig_.BoardTrace().toStdString() << "\nupdater:\n"
                      << rig_.Console().toStdString();
        return run;
    }
    run.resultShown = true;
    // Looked up while the result dialog is still open, so it shows whether the file was gone by
    // the time the user saw the result.
    run.firmwareFileLeft = !FirmwareFilesLeft().isEmpty();
    // Starting at the confirmation skips the result line of an earlier write in the same session.
    const QRegularExpressionMatch code = kResultLine.match(rig_.Console(), run.consoleAtConfirm);
    run.resultCode = code.hasMatch() ? code.captured(1).toInt() : -1;
    EXPECT_TRUE(x.FocusAndKey(result, {QStringLiteral("Return")}));
    EXPECT_TRUE(x.WindowGone(result, kWindowMs)) << "the result dialog stayed open";
    return run;
}

// Presses the same keys as Write but returns false where Write records a failure, and leaves
// waiting for the outcome to the caller.
bool UpdaterSession::ConfirmWrite() {
    const XDisplay& x = rig_.Display();
    const QString main = x.WaitForWindow(kMainWindowTitle, kWindowMs);
    if (main.isEmpty() || !x.FocusAndKey(main, {QStringLiteral("ctrl+s")})) {
        return false;
    }
    const QString confirm = x.WaitForWindow(kConfirmTitle, kWindowMs);
    return !confirm.isEmpty() && x.FocusAndKey(confirm, {QStringLiteral("Return")});
}

// Polls for the result dialog, noting when the board saw the uploader
// begin and end (the trace carries no time stamps of its own).
QString UpdaterSession::WaitForResult(WriteRun* run, const QElapsedTimer& clock,
                                      const Intervention& intervention) {
    // Without an action this starts as true, so an empty std::function is not called; otherwise
    // the action runs once.
    bool intervened = !intervention.action;
    while (clock.elapsed() < kWriteMs) {
        // Reads the trace directly, as BoardTrace would add 100 ms to each round. The
        // SpinEventsFor at the end of the loop lets new trace output arrive.
        const QString trace = rig_.Board().Trace().mid(run->traceAtConfirm);
        if (run->invitedMs < 0 && trace.contains(QStringLiteral("OTA invitation"))) {
            run->invitedMs = clock.elapsed();
        }
        if (!intervened && trace.contains(intervention.when)) {
            intervention.action();
            intervened = true;
        }
        // Invited at 1800 ms and the end seen at 9300 ms gives 7500 ms. Both are the times of the
        // poll that noticed the line, so they are as coarse as one round of the loop.
        if (run->invitedMs >= 0 && run->uploadMs < 0 &&
            trace.contains(QRegularExpression(QStringLiteral("OTA upload of \\d+ bytes|"
                                                             "OTA authentication failed")))) {
            run->uploadMs = clock.elapsed() - run->invitedMs;
        }
        const QString result = rig_.Display().WaitForWindow(kResultTitle, 0);
        if (!result.isEmpty()) {
            return result;
        }
        AnswerMessages();
        SpinEventsFor(20);
    }
    return {};
}

bool UpdaterSession::Close() {
    const QString main = rig_.Display().WaitForWindow(kMainWindowTitle, kWindowMs);
    // The "ファイル" menu's "終了" item, by its mnemonics. Without a window
    // manager alt+F4 does nothing, and xdotool's windowclose destroys the X
    // window behind Qt's back: the program then runs on without its close.
    return !main.isEmpty() &&
           rig_.Display().FocusAndKey(main, {QStringLiteral("alt+f"), QStringLiteral("x")}) &&
           AnswerUntilExit(kCloseMs);
}

QString UpdaterSession::CloseAndStopBoard() {
    // Taken before the close, so the mode written back after an earlier write cannot pass for the
    // one at the close.
    const qsizetype beforeClose = rig_.BoardTrace().size();
    EXPECT_TRUE(Close()) << "the updater did not end cleanly";
    EXPECT_TRUE(ModeRestoredAfter(rig_.BoardTrace(), beforeClose))
        << rig_.BoardTrace().toStdString();
    EXPECT_EQ(rig_.SavedOptions().value(QStringLiteral("OldDousaMode")), QStringLiteral("3"));
    // The simulator prints its final state when stopped, so Output() is read afterwards. Trimming
    // drops the last newline, which would otherwise make the last section empty.
    EXPECT_EQ(rig_.Board().Stop(), 0);
    return rig_.Board().Output().trimmed().section(u'\n', -1);
}

// Checks the mode restored by the write itself before CloseAndStopBoard checks the one at the
// close, so the updater must still be running on entry. The last look for files is made after it
// has ended.
void UpdaterSession::ExpectCleanFailedWrite(const WriteRun& run) {
    EXPECT_TRUE(run.resultShown);
    EXPECT_FALSE(run.firmwareFileLeft);
    EXPECT_TRUE(ModeRestoredAfter(rig_.BoardTrace(), run.traceAtConfirm));
    const QString finalState = CloseAndStopBoard();
    EXPECT_TRUE(finalState.contains(QStringLiteral("rom=1040QVB00"))) << finalState.toStdString();
    EXPECT_TRUE(FirmwareFilesLeft().isEmpty());
}

void UpdaterSession::ExpectDiagnosis(const WriteRun& run, const QString& cause) {
    const QString console = rig_.Console().mid(run.consoleAtConfirm);
    const qsizetype detail = console.indexOf(QStringLiteral("qvb.user: result detail: ") + cause);
    EXPECT_GE(detail, 0) << console.toStdString();
    EXPECT_GE(console.indexOf(QStringLiteral(" | 対処: "), detail), 0) << console.toStdString();
    const qsizetype verdict =
        console.indexOf(QRegularExpression(QStringLiteral("qvb\\.user: log: NG:")));
    // The cause must be logged after the NG line, and the remedy after the cause, so these checks
    // compare positions as well as presence.
    const qsizetype logged = console.indexOf(QStringLiteral("qvb.user: log: ") + cause);
    EXPECT_GE(logged, 0) << console.toStdString();
    EXPECT_GT(logged, verdict) << console.toStdString();
    EXPECT_GE(console.indexOf(QStringLiteral("qvb.user: log: 対処: "), logged), 0)
        << console.toStdString();
}

// Mode 1 means the settings folder beside the program; any other value gives the config folder.
// The path is the one outside the updater's mount namespace.
QString UpdaterSession::FirmwareFile(int firmwareFolderMode) const {
    return firmwareFolderMode == 1
               ? rig_.SettingsFolder() + QStringLiteral("/UOf.bin")
               : rig_.ConfigFolder() + QStringLiteral("/vornex/qvb-updater/UOf.bin");
}

QStringList UpdaterSession::FirmwareFilesLeft() const {
    QStringList left;
    for (const int mode : {0, 1}) {
        const QFileInfo file(FirmwareFile(mode));
        // While the updater runs this goes through /proc/<pid>/root, so files on its own mounts
        // are seen. A folder that does not exist lists nothing and counts as empty.
        const QDir folder(rig_.SeenByUpdater(file.path()));
        // Each write makes a folder of its own (UOf-…) for the file.
        const QStringList names{file.fileName() + u'*', QStringLiteral("UOf-*")};
        for (const QString& name :
             folder.entryList(names, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Reports the plain path, not the one through /proc.
            left << file.path() + u'/' + name;
        }
    }
    return left;
}

}  // namespace qvb::e2e
