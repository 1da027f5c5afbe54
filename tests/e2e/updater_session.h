#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include "updater_rig.h"

// Driving the real updater through a start-up, a write and a close as a user
// would, and reading back what it did: the board's trace, its console mirror
// and the files it left.
namespace qvb::e2e {

inline constexpr int kStartupMs = 20000;
inline constexpr int kWindowMs = 15000;
inline constexpr int kWriteMs = 45000;
inline constexpr int kCloseMs = 15000;

// A request of the updater as the simulator traces it: "RX <sub> <name> <frame>".
QString Request(const QString& name, const QString& data = {});
// Offset just past the first line from `from` on that matches, or -1.
qsizetype FindLine(const QString& trace, const QString& pattern, qsizetype from = 0);
// The operating mode word 3 written back (data 01 03 00), then a restart.
bool ModeRestoredAfter(const QString& trace, qsizetype from);

// What a run of "書き込み開始" left behind, as seen from outside the updater.
struct WriteRun {
    bool resultShown = false;
    int resultCode = -1;              // the page the result dialog showed
    qint64 confirmedToResultMs = -1;  // wall time of the write after the user's OK
    qint64 invitedMs = -1;            // the user's OK until the board saw espota's invitation
    qint64 uploadMs = -1;             // first OTA invitation until the board's verdict
    qint64 updaterCpuMs = -1;         // the updater's processor time meanwhile
    bool firmwareFileLeft = true;     // UOf.bin (or a temporary of it) there at the result
    qsizetype traceAtConfirm = 0;     // where the write's requests start in the trace
    qsizetype consoleAtConfirm = 0;   // and the updater's console lines
};

class UpdaterSession : public ::testing::Test {
protected:
    void SetUp() override;

    // Start-up through the COM port dialog ("Open" is its default button).
    void StartReady(const RigSetup& setup = {});
    // Through the COM port dialog only, for start-ups that may fail.
    void StartThroughPortDialog(const RigSetup& setup);
    // Answers message boxes until the updater has ended by itself.
    bool AnswerUntilExit(int timeoutMs);
    // Something done to the run once the board's trace shows `when`.
    struct Intervention {
        QString when;
        std::function<void()> action;
    };
    // "書き込み開始" and OK on the confirmation.
    bool ConfirmWrite();
    // "書き込み開始" and OK on the confirmation, then waits for the result.
    WriteRun Write(const Intervention& intervention = {});
    // Closes the main window as a user would, answering any message box.
    bool Close();
    // Close, then: the mode written back at the close, and the simulator's
    // final state line (printed at SIGTERM).
    QString CloseAndStopBoard();
    // A failed write still ends with the mode written back, no file left and
    // the board's old firmware in place.
    void ExpectCleanFailedWrite(const WriteRun& run);
    // The write's cause line (it starts with `cause`) and a remedy line were
    // in the log pane after the verdict and under the result dialog's page.
    void ExpectDiagnosis(const WriteRun& run, const QString& cause);

    // Presses Return (Escape for the captions in declined_) on every message
    // box the updater reported since the last call; returns their texts
    // ("caption | first line").
    QStringList AnswerMessages();
    const QStringList& MessagesShown() const { return messages_; }
    // Where the firmware file goes with the rig's settings.
    QString FirmwareFile(int firmwareFolderMode) const;
    // UOf.bin or a temporary of it in either folder, as the updater sees
    // them while it runs (its own mounts included), else as this test does.
    QStringList FirmwareFilesLeft() const;

    UpdaterRig rig_;
    QStringList declined_;

private:
    QString WaitForResult(WriteRun* run, const QElapsedTimer& clock,
                          const Intervention& intervention);

    qsizetype consoleSeen_ = 0;
    QStringList messages_;
};

}  // namespace qvb::e2e
