#include "updater_rig.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

#include "end_with_parent.h"

namespace qvb::e2e {
namespace {

constexpr int kWindowWaitMs = 15000;
// Longer than any test, shorter than ctest's time-out for one.
constexpr int kBoardLifetimeMs = 100000;

// Short waits keep a test that goes wrong from eating the suite's time; the
// simulator answers in a few milliseconds and joins the PC after 1.5 s.
QString SettingsText(const QString& port) {
    return QStringLiteral(
               "[Option]\n"
               "ComPortName=%1\n"
               "App_ESPOta=%2\n"
               "CHK_QVB_TIME=3000\n"
               "CONECT_WAIT_TIME=10000\n"
               "Prog_WAIT_TIME=30000\n"
               "USBWait_Mode=1\n")
        .arg(port, QStringLiteral(QVB_ESPOTA));
}

// Board answers: "TX <key> <request name> <frame bytes>".
bool Answered(const QString& trace, const QString& request) {
    return trace.contains(QRegularExpression(QStringLiteral("(^|\\n)TX \\S\\S %1 ").arg(request)));
}

}  // namespace

void SpinEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 CpuTimeMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The fields after the command name, which may hold blanks itself:
    // state is field 3, utime and stime are fields 14 and 15.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1;
    }
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

UpdaterRig::UpdaterRig() = default;

UpdaterRig::~UpdaterRig() {
    if (updater_.state() != QProcess::NotRunning) {
        updater_.kill();
        updater_.waitForFinished();
    }
    board_.Stop();
}

bool UpdaterRig::Start(const QStringList& boardFlags) {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    if (!display_.Start()) {
        error_ = QStringLiteral("Xvfb did not start");
        return false;
    }
    // The OTA port is the one the updater always asks espota for. The board
    // stops by itself should this program die before it could stop it.
    const QStringList flags =
        QStringList{QStringLiteral("--link"),          dir_.filePath(QStringLiteral("board")),
                    QStringLiteral("--ota-port"),      QStringLiteral("3232"),
                    QStringLiteral("--exit-after-ms"), QString::number(kBoardLifetimeMs)} +
        boardFlags;
    if (!board_.Start(flags)) {
        error_ = QStringLiteral("board simulator did not start: ") + board_.Trace();
        return false;
    }
    if (!WriteSettings() || !StartUpdater()) {
        return false;
    }
    portDialog_ = display_.WaitForWindow(kPortDialogTitle, kWindowWaitMs);
    if (portDialog_.isEmpty()) {
        error_ = QStringLiteral("no COM port dialog; updater said: ") +
                 QString::fromUtf8(updater_.readAllStandardError());
        return false;
    }
    return true;
}

QString UpdaterRig::SettingsFolder() const {
    return dir_.filePath(QStringLiteral("QVBVerUPTool"));
}

bool UpdaterRig::WriteSettings() {
    QFile ini(SettingsFolder() + QStringLiteral("/qvb-updater.ini"));
    if (!QDir().mkpath(SettingsFolder()) || !ini.open(QIODevice::WriteOnly) ||
        ini.write(SettingsText(dir_.filePath(QStringLiteral("board"))).toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write the settings file");
        return false;
    }
    return true;
}

bool UpdaterRig::StartUpdater() {
    // A copy of its own, because the settings folder sits beside the program.
    const QString program = dir_.filePath(QStringLiteral("qvb-updater"));
    if (!QFile::copy(QStringLiteral(QVB_UPDATER), program)) {
        error_ = QStringLiteral("cannot copy the updater");
        return false;
    }
    QProcessEnvironment env = display_.Environment();
    env.insert(QStringLiteral("QVB_EXTRA_PORTS"), dir_.filePath(QStringLiteral("board")));
    updater_.setProcessEnvironment(env);
    updater_.setWorkingDirectory(dir_.path());
    EndWithParent(updater_);
    updater_.start(program, {});
    if (!updater_.waitForStarted(5000)) {
        error_ = QStringLiteral("the updater did not start");
        return false;
    }
    return true;
}

bool UpdaterRig::WaitUntilReady(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (const char* request : {"rom-version", "model-name", "target-id"}) {
        while (!Answered(board_.Trace(), QLatin1String(request))) {
            if (clock.elapsed() > timeoutMs || updater_.state() == QProcess::NotRunning) {
                return false;
            }
            SpinEventsFor(20);
        }
    }
    // The last answer is handled on the updater's next 50 ms tick; only then
    // is its main window enabled for the user.
    SpinEventsFor(500);
    return true;
}

QString UpdaterRig::BoardTrace() {
    SpinEventsFor(100);
    return board_.Trace();
}

bool UpdaterRig::CloseMainWindow(int timeoutMs) {
    const QString main = display_.WaitForWindow(kMainWindowTitle, kWindowWaitMs);
    // The "ファイル" menu's "終了" item, by its mnemonics. Without a window
    // manager alt+F4 does nothing, and xdotool's windowclose destroys the X
    // window behind Qt's back: the program then runs on without its close.
    return !main.isEmpty() &&
           display_.FocusAndKey(main, {QStringLiteral("alt+f"), QStringLiteral("x")}) &&
           UpdaterExited(timeoutMs);
}

bool UpdaterRig::UpdaterExited(int timeoutMs) {
    return updater_.waitForFinished(timeoutMs) && updater_.exitStatus() == QProcess::NormalExit &&
           updater_.exitCode() == 0;
}

QMap<QString, QString> UpdaterRig::SavedOptions() const {
    QFile ini(SettingsFolder() + QStringLiteral("/qvb-updater.ini"));
    QMap<QString, QString> options;
    if (!ini.open(QIODevice::ReadOnly)) {
        return options;
    }
    bool inOption = false;
    for (const QString& raw : QString::fromUtf8(ini.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inOption = line == QStringLiteral("[Option]");
        } else if (inOption && line.contains(u'=')) {
            options.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        }
    }
    return options;
}

}  // namespace qvb::e2e
