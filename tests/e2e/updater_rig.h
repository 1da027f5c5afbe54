#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>

#include "sim_processes.h"
#include "x_display.h"

// The real updater, started from a folder of its own with a written settings
// file and our uploader beside it, against the board simulator on a PTY, on a
// private X server. Everything it starts is stopped by its destructor, also
// when a test fails half-way.
namespace qvb::e2e {

// Titles of the windows the tests drive.
inline const QString kPortDialogTitle = QStringLiteral("シリアルポートのオープン");
inline const QString kMainWindowTitle = QStringLiteral("ファームウェアアップデート for MX-RT01");
inline const QString kConfirmTitle = QStringLiteral("OTA経由のアップデート開始");
inline const QString kResultTitle = QStringLiteral("書き込み結果");

// Lets the event loop run for a while, so that QProcess reads the pipes of the
// programs under test (their traces arrive only through it).
void SpinEventsFor(int ms);

// Processor time a process has used so far, in milliseconds (Linux /proc).
qint64 CpuTimeMs(qint64 pid);

// How a run differs from a healthy one.
struct RigSetup {
    QStringList boardFlags = {};  // extra qvb-board-sim flags
    // Settings keys of the [Option] section replacing or joining the rig's.
    QMap<QString, QString> settings = {};
    // Turns the settings file the rig wrote into the one the run starts with.
    std::function<QByteArray(const QByteArray&)> settingsFile = {};
    // Shell commands run as root in the updater's own mount namespace just
    // before it starts, with $RIG naming the rig's folder (read-only or
    // small file systems over its folders); only the updater sees them.
    QString mounts = {};
    // The terminal front end qvb-write-cli instead of the window: it confirms
    // the stored port and writes at once.
    bool cli = false;
};

class UpdaterRig {
public:
    // Whether RigSetup::mounts can work here (root with mount namespaces).
    static bool CanMount();

    UpdaterRig();
    UpdaterRig(const UpdaterRig&) = delete;
    UpdaterRig& operator=(const UpdaterRig&) = delete;
    ~UpdaterRig();

    // Xvfb, the board (with the extra simulator flags) and the updater, up to
    // the COM port dialog. Fails with a reason in Error().
    bool Start(const RigSetup& setup);
    bool Start(const QStringList& boardFlags) { return Start(RigSetup{.boardFlags = boardFlags}); }
    QString Error() const { return error_; }

    const XDisplay& Display() const { return display_; }
    sim::testing::BoardSim& Board() { return board_; }
    // The simulator's trace with everything it has written so far.
    QString BoardTrace();
    qint64 UpdaterPid() const { return updater_.processId(); }
    QString PortDialog() const { return portDialog_; }
    // What the updater mirrored to its console so far: "qvb.user: …" lines
    // for what it showed, "qvb.link: send: …" for every frame it sent.
    QString Console();
    // The path as the updater sees it, through its own mount namespace while
    // it runs; afterwards the path itself.
    QString SeenByUpdater(const QString& path) const;
    // Sends the signal to the updater's descendants
    // running this program; false if none ran.
    bool KillUpdaterChild(const QString& programName, int signal = SIGKILL);
    // An uploader started on this rig's firmware file still runs.
    bool UploaderRunning() const;
    // Sends the updater a signal, as a service manager or Ctrl+C does.
    bool SignalUpdater(int signal);
    // Closes the reading end of the updater's output, as a reader such as
    // `head` does when it has read enough; what it writes after is lost.
    void CloseUpdaterOutput();

    // Waits for the board to have answered the start-up reads.
    bool WaitUntilReady(int timeoutMs);
    bool UpdaterExited(int timeoutMs);
    // The updater's exit code once it ended normally within timeoutMs, else -1.
    int UpdaterExitCode(int timeoutMs);

    QString SettingsFolder() const;
    QString SettingsPath() const;
    // The folder the updater takes for ~/.config (firmware with binPath_Mode 0).
    QString ConfigFolder() const;
    QString Folder() const { return dir_.path(); }
    // The uploader beside the program, which the run finds for itself.
    QString BundledEspota() const;
    QMap<QString, QString> SavedOptions() const;

private:
    bool WriteSettings(const RigSetup& setup);
    bool StartUpdater(const QString& mounts);
    QString ProgramName() const;

    QTemporaryDir dir_;
    XDisplay display_;
    sim::testing::BoardSim board_{sim::testing::BoardSim::Link::Pty};
    QProcess updater_;
    QByteArray console_;
    QString portDialog_;
    bool cli_ = false;
    QString error_;
};

}  // namespace qvb::e2e
