#include "updater_rig.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include "end_with_parent.h"

namespace qvb::e2e {
namespace {

constexpr int kWindowWaitMs = 15000;
// Longer than any test, shorter than ctest's time-out for one.
constexpr int kBoardLifetimeMs = 100000;

// Short waits keep a test that goes wrong from eating the suite's time; the
// simulator answers in a few milliseconds and joins the PC after 1.5 s. No
// uploader is set, as a folder from the zip starts: the one beside the
// program is found.
QByteArray SettingsText(const QString& port, const QMap<QString, QString>& changes) {
    QMap<QString, QString> keys{{QStringLiteral("ComPortName"), port},
                                {QStringLiteral("App_ESPOta"), QString()},
                                {QStringLiteral("CHK_QVB_TIME"), QStringLiteral("3000")},
                                {QStringLiteral("CONECT_WAIT_TIME"), QStringLiteral("10000")},
                                {QStringLiteral("Prog_WAIT_TIME"), QStringLiteral("30000")},
                                {QStringLiteral("USBWait_Mode"), QStringLiteral("1")}};
    keys.insert(changes);
    QString text = QStringLiteral("[Option]\n");
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        text += it.key() + u'=' + it.value() + u'\n';
    }
    return text.toUtf8();
}

// The mount commands run in a namespace of the updater's own, which then
// becomes the updater itself (same process, so the rig still owns it).
// The rig writes the generated test image to the simulator, with no one to
// confirm it.
const QString kAcceptTestFirmware = QStringLiteral("--accept-test-firmware");

QStringList InNamespace(const QString& mounts, const QString& program) {
    return {QStringLiteral("--mount"),
            QStringLiteral("--propagation"),
            QStringLiteral("private"),
            QStringLiteral("sh"),
            QStringLiteral("-ec"),
            mounts + QStringLiteral("\nexec \"$0\" \"$@\""),
            program,
            kAcceptTestFirmware};
}

QList<qint64> ChildrenOf(qint64 pid) {
    QList<qint64> children;
    QFile list(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray& id : list.readAll().split(' ')) {
            if (!id.trimmed().isEmpty()) {
                children << id.trimmed().toLongLong();
            }
        }
    }
    return children;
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

bool UpdaterRig::CanMount() {
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs tmpfs /mnt")});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

UpdaterRig::UpdaterRig() {
    // One stream: the window mirrors to stderr, qvb-write-cli prints its log
    // pane to stdout.
    updater_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&updater_, &QProcess::readyReadStandardOutput,
                     [this] { console_ += updater_.readAllStandardOutput(); });
}

UpdaterRig::~UpdaterRig() {
    if (updater_.state() != QProcess::NotRunning) {
        updater_.kill();
        updater_.waitForFinished();
    }
    board_.Stop();
}

bool UpdaterRig::Start(const RigSetup& setup) {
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
        setup.boardFlags;
    if (!board_.Start(flags)) {
        error_ = QStringLiteral("board simulator did not start: ") + board_.Trace();
        return false;
    }
    cli_ = setup.cli;
    if (!WriteSettings(setup) || !StartUpdater(setup.mounts)) {
        return false;
    }
    if (cli_) {
        return true;
    }
    portDialog_ = display_.WaitForWindow(kPortDialogTitle, kWindowWaitMs);
    if (portDialog_.isEmpty()) {
        error_ = QStringLiteral("no COM port dialog; updater said: ") + Console();
        return false;
    }
    return true;
}

QString UpdaterRig::SettingsFolder() const {
    return dir_.filePath(QStringLiteral("QVBVerUPTool"));
}

QString UpdaterRig::SettingsPath() const {
    return SettingsFolder() + u'/' + ProgramName() + QStringLiteral(".ini");
}

QString UpdaterRig::BundledEspota() const {
    return dir_.filePath(QFileInfo(QStringLiteral(QVB_ESPOTA)).fileName());
}

QString UpdaterRig::ProgramName() const {
    return cli_ ? QStringLiteral("qvb-write-cli") : QStringLiteral("qvb-updater");
}

QString UpdaterRig::ConfigFolder() const {
    return dir_.filePath(QStringLiteral("config"));
}

bool UpdaterRig::WriteSettings(const RigSetup& setup) {
    QByteArray text = SettingsText(dir_.filePath(QStringLiteral("board")), setup.settings);
    if (setup.settingsFile) {
        text = setup.settingsFile(text);
    }
    QFile ini(SettingsPath());
    if (!QDir().mkpath(SettingsFolder()) || !QDir().mkpath(ConfigFolder()) ||
        !ini.open(QIODevice::WriteOnly) || ini.write(text) != text.size()) {
        error_ = QStringLiteral("cannot write the settings file");
        return false;
    }
    return true;
}

bool UpdaterRig::StartUpdater(const QString& mounts) {
    // A copy of its own, because the settings folder sits beside the
    // program, with our uploader beside it as the program ships.
    const QString program = dir_.filePath(ProgramName());
    if (!QFile::copy(cli_ ? QStringLiteral(QVB_WRITE_CLI) : QStringLiteral(QVB_UPDATER), program) ||
        !QFile::copy(QStringLiteral(QVB_ESPOTA), BundledEspota())) {
        error_ = QStringLiteral("cannot copy the updater and its uploader");
        return false;
    }
    QProcessEnvironment env = display_.Environment();
    env.insert(QStringLiteral("QVB_EXTRA_PORTS"), dir_.filePath(QStringLiteral("board")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder());
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("qvb.user.info=true;qvb.link.info=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    env.insert(QStringLiteral("RIG"), dir_.path());
    updater_.setProcessEnvironment(env);
    updater_.setWorkingDirectory(dir_.path());
    EndWithParent(updater_);
    if (mounts.isEmpty()) {
        updater_.start(program, {kAcceptTestFirmware});
    } else {
        updater_.start(QStringLiteral("unshare"), InNamespace(mounts, program));
    }
    if (!updater_.waitForStarted(5000)) {
        error_ = QStringLiteral("the updater did not start");
        return false;
    }
    return true;
}

void UpdaterRig::CloseUpdaterOutput() {
    console_ += updater_.readAllStandardOutput();
    updater_.closeReadChannel(QProcess::StandardOutput);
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

QString UpdaterRig::Console() {
    // Lets QProcess take what is waiting in the pipe.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    console_ += updater_.readAllStandardOutput();
    return QString::fromUtf8(console_);
}

QString UpdaterRig::SeenByUpdater(const QString& path) const {
    if (updater_.state() == QProcess::NotRunning) {
        return path;
    }
    return QStringLiteral("/proc/%1/root%2").arg(updater_.processId()).arg(path);
}

bool UpdaterRig::KillUpdaterChild(const QString& programName, int signal) {
    bool killed = false;
    QList<qint64> pending = ChildrenOf(updater_.processId());
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeFirst();
        pending += ChildrenOf(pid);
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == programName.toUtf8()) {
            killed = ::kill(static_cast<pid_t>(pid), signal) == 0 || killed;
        }
    }
    return killed;
}

QString UpdaterRig::BoardTrace() {
    SpinEventsFor(100);
    return board_.Trace();
}

bool UpdaterRig::UpdaterExited(int timeoutMs) {
    return UpdaterExitCode(timeoutMs) == 0;
}

int UpdaterRig::UpdaterExitCode(int timeoutMs) {
    if (updater_.state() != QProcess::NotRunning && !updater_.waitForFinished(timeoutMs)) {
        return -1;
    }
    return updater_.exitStatus() == QProcess::NormalExit ? updater_.exitCode() : -1;
}

bool UpdaterRig::UploaderRunning() const {
    const QByteArray folder = dir_.path().toUtf8();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "espota" &&
            cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder)) {
            return true;
        }
    }
    return false;
}

bool UpdaterRig::SignalUpdater(int signal) {
    return updater_.state() == QProcess::Running &&
           ::kill(static_cast<pid_t>(updater_.processId()), signal) == 0;
}

QMap<QString, QString> UpdaterRig::SavedOptions() const {
    QFile ini(SettingsPath());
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
