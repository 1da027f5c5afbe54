#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "sim_processes.h"
#include "x_display.h"

// The real updater, started from a folder of its own with a written settings
// file, against the board simulator on a PTY and the espota stand-in, on a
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

class UpdaterRig {
public:
    UpdaterRig();
    UpdaterRig(const UpdaterRig&) = delete;
    UpdaterRig& operator=(const UpdaterRig&) = delete;
    ~UpdaterRig();

    // Xvfb, the board (with the extra simulator flags) and the updater, up to
    // the COM port dialog. Fails with a reason in Error().
    bool Start(const QStringList& boardFlags);
    QString Error() const { return error_; }

    const XDisplay& Display() const { return display_; }
    sim::testing::BoardSim& Board() { return board_; }
    // The simulator's trace with everything it has written so far.
    QString BoardTrace();
    qint64 UpdaterPid() const { return updater_.processId(); }
    QString PortDialog() const { return portDialog_; }

    // Waits for the board to have answered the start-up reads.
    bool WaitUntilReady(int timeoutMs);
    // Closes the main window the way a user would and waits for the exit.
    bool CloseMainWindow(int timeoutMs);
    bool UpdaterExited(int timeoutMs);

    QString SettingsFolder() const;
    QMap<QString, QString> SavedOptions() const;

private:
    bool WriteSettings();
    bool StartUpdater();

    QTemporaryDir dir_;
    XDisplay display_;
    sim::testing::BoardSim board_;
    QProcess updater_;
    QString portDialog_;
    QString error_;
};

}  // namespace qvb::e2e
