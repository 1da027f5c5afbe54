// The real qvb-updater, driven through its windows on a private X server,
// against the board simulator and the espota stand-in, in real time.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>

#include "updater_rig.h"

namespace qvb::e2e {
namespace {

constexpr int kStartupMs = 20000;
constexpr int kWindowMs = 15000;
constexpr int kWriteMs = 45000;
constexpr int kCloseMs = 15000;

// A request of the updater as the simulator traces it: "RX <sub> <name> <frame>".
QString Request(const QString& name, const QString& data = {}) {
    QString pattern = QStringLiteral("RX \\S\\S %1 02 \\S\\S 45 \\S\\S").arg(name);
    if (!data.isEmpty()) {
        pattern += QLatin1Char(' ') + data;
    }
    return pattern;
}

// Offset just past the first line from `from` on that matches, or -1.
qsizetype FindLine(const QString& trace, const QString& pattern, qsizetype from = 0) {
    const QRegularExpression line(QStringLiteral("(^|\\n)") + pattern + QStringLiteral("[^\\n]*"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(trace, from);
    return m.hasMatch() ? m.capturedEnd() : -1;
}

// The operating mode word 3 written back (data 01 03 00), then a restart.
bool ModeRestoredAfter(const QString& trace, qsizetype from) {
    const qsizetype setMode =
        FindLine(trace, Request(QStringLiteral("set-mode"), QStringLiteral("01 03 00")), from);
    return setMode >= 0 && FindLine(trace, Request(QStringLiteral("restart")), setMode) >= 0;
}

// What a run of "書き込み開始" left behind, as seen from outside the updater.
struct WriteRun {
    bool resultShown = false;
    qint64 confirmedToResultMs = -1;  // wall time of the write after the user's OK
    qint64 invitedMs = -1;            // the user's OK until the board saw espota's invitation
    qint64 uploadMs = -1;             // first OTA invitation until the board's verdict
    qint64 updaterCpuMs = -1;         // the updater's processor time meanwhile
    bool firmwareFileLeft = true;     // UOf.bin still there when the result showed
    qsizetype traceAtConfirm = 0;     // where the write's requests start in the trace
};

class UpdaterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = XDisplay::MissingTools();
        if (!missing.isEmpty()) {
            GTEST_SKIP() << "not installed: " << missing.toStdString()
                         << " (scripts/bootstrap installs them)";
        }
    }

    // Start-up through the COM port dialog ("Open" is its default button).
    void StartReady(const QStringList& boardFlags = {}) {
        ASSERT_TRUE(rig_.Start(boardFlags)) << rig_.Error().toStdString();
        ASSERT_TRUE(rig_.Display().FocusAndKey(rig_.PortDialog(), {QStringLiteral("Return")}));
        ASSERT_TRUE(rig_.WaitUntilReady(kStartupMs)) << rig_.BoardTrace().toStdString();
    }

    WriteRun Write() {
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
        run.traceAtConfirm = rig_.BoardTrace().size();
        const qint64 cpuBefore = CpuTimeMs(rig_.UpdaterPid());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(x.FocusAndKey(confirm, {QStringLiteral("Return")}));
        const QString result = WaitForResultTimingUpload(&run, clock);
        run.confirmedToResultMs = clock.elapsed();
        run.updaterCpuMs = CpuTimeMs(rig_.UpdaterPid()) - cpuBefore;
        if (result.isEmpty()) {
            ADD_FAILURE() << "no result dialog; board trace:\n" << rig_.BoardTrace().toStdString();
            return run;
        }
        run.resultShown = true;
        run.firmwareFileLeft = QFile::exists(rig_.SettingsFolder() + QStringLiteral("/UOf.bin"));
        EXPECT_TRUE(x.FocusAndKey(result, {QStringLiteral("Return")}));
        EXPECT_TRUE(x.WindowGone(result, kWindowMs)) << "the result dialog stayed open";
        return run;
    }

    // Polls for the result dialog, noting when the board saw the uploader
    // begin and end (the trace carries no time stamps of its own).
    QString WaitForResultTimingUpload(WriteRun* run, const QElapsedTimer& clock) {
        while (clock.elapsed() < kWriteMs) {
            const QString trace = rig_.Board().Trace().mid(run->traceAtConfirm);
            if (run->invitedMs < 0 && trace.contains(QStringLiteral("OTA invitation"))) {
                run->invitedMs = clock.elapsed();
            }
            if (run->invitedMs >= 0 && run->uploadMs < 0 &&
                trace.contains(QRegularExpression(QStringLiteral("OTA upload of \\d+ bytes|"
                                                                 "OTA authentication failed")))) {
                run->uploadMs = clock.elapsed() - run->invitedMs;
            }
            const QString result = rig_.Display().WaitForWindow(kResultTitle, 0);
            if (!result.isEmpty()) {
                return result;
            }
            SpinEventsFor(20);
        }
        return {};
    }

    // After the close: the updater wrote the mode back, and the simulator's
    // final state line (printed at SIGTERM).
    QString CloseAndStopBoard() {
        const qsizetype beforeClose = rig_.BoardTrace().size();
        EXPECT_TRUE(rig_.CloseMainWindow(kCloseMs)) << "the updater did not end cleanly";
        EXPECT_TRUE(ModeRestoredAfter(rig_.BoardTrace(), beforeClose))
            << rig_.BoardTrace().toStdString();
        EXPECT_EQ(rig_.SavedOptions().value(QStringLiteral("OldDousaMode")), QStringLiteral("3"));
        EXPECT_EQ(rig_.Board().Stop(), 0);
        return rig_.Board().Output().trimmed().section(u'\n', -1);
    }

    // A failed write still ends with the mode written back, no file left and
    // the board's old firmware in place.
    void ExpectCleanFailedWrite(const WriteRun& run) {
        EXPECT_TRUE(run.resultShown);
        EXPECT_FALSE(run.firmwareFileLeft);
        EXPECT_TRUE(ModeRestoredAfter(rig_.BoardTrace(), run.traceAtConfirm));
        const QString finalState = CloseAndStopBoard();
        EXPECT_TRUE(finalState.contains(QStringLiteral("rom=1040QVB00")))
            << finalState.toStdString();
        EXPECT_FALSE(QFile::exists(rig_.SettingsFolder() + QStringLiteral("/UOf.bin")));
    }

    UpdaterRig rig_;
};

TEST_F(UpdaterEndToEnd, StartsUpReadsTheBoardAndRestoresItsModeAtClose) {
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const QString trace = rig_.BoardTrace();
    // The board check switched the board into USB mode (word 0) on the way.
    EXPECT_GE(FindLine(trace, Request(QStringLiteral("set-mode"), QStringLiteral("01 00 00"))), 0)
        << trace.toStdString();
    const QString finalState = CloseAndStopBoard();
    EXPECT_TRUE(finalState.startsWith(QStringLiteral("state: mode=3 ")))
        << finalState.toStdString();
    EXPECT_TRUE(finalState.contains(QStringLiteral("rom=1040QVB00"))) << finalState.toStdString();
}

TEST_F(UpdaterEndToEnd, WritesTheCarriedFirmwareIntoTheBoard) {
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const WriteRun run = Write();
    ASSERT_TRUE(run.resultShown);
    const QString trace = rig_.BoardTrace().mid(run.traceAtConfirm);
    EXPECT_TRUE(trace.contains(QStringLiteral("OTA upload of 1616880 bytes: OK")))
        << trace.toStdString();
    // The verdict on the link, then the restart and the ROM version read back.
    const qsizetype verdict = FindLine(trace, QStringLiteral("TX \\S\\S result \"OK\""));
    ASSERT_GE(verdict, 0) << trace.toStdString();
    EXPECT_GE(FindLine(trace, QStringLiteral("TX \\S\\S rom-version "), verdict), 0);
    EXPECT_TRUE(ModeRestoredAfter(trace, verdict)) << trace.toStdString();
    EXPECT_FALSE(run.firmwareFileLeft);

    const QString finalState = CloseAndStopBoard();
    EXPECT_TRUE(finalState.contains(QStringLiteral("rom=1050QVB00"))) << finalState.toStdString();
    EXPECT_FALSE(QFile::exists(rig_.SettingsFolder() + QStringLiteral("/UOf.bin")));

    const double cpuShare = run.confirmedToResultMs > 0
                                ? 100.0 * double(run.updaterCpuMs) / double(run.confirmedToResultMs)
                                : -1.0;
    std::cout << "[ figures  ] write (OK on the confirmation to the result dialog): "
              << run.confirmedToResultMs << " ms; invitation after " << run.invitedMs
              << " ms; upload (invitation to verdict): " << run.uploadMs
              << " ms; updater CPU meanwhile: " << run.updaterCpuMs << " ms = " << cpuShare
              << " %\n";
    RecordProperty("write_ms", static_cast<int>(run.confirmedToResultMs));
    RecordProperty("invited_ms", static_cast<int>(run.invitedMs));
    RecordProperty("upload_ms", static_cast<int>(run.uploadMs));
    RecordProperty("updater_cpu_ms", static_cast<int>(run.updaterCpuMs));
}

TEST_F(UpdaterEndToEnd, BoardVerdictBrStillEndsWithResultAndRestore) {
    ASSERT_NO_FATAL_FAILURE(StartReady({QStringLiteral("--result-br")}));
    const WriteRun run = Write();
    const QString trace = rig_.BoardTrace().mid(run.traceAtConfirm);
    EXPECT_GE(FindLine(trace, QStringLiteral("TX \\S\\S result \"BR\"")), 0) << trace.toStdString();
    ExpectCleanFailedWrite(run);
}

TEST_F(UpdaterEndToEnd, WrongOtaPasswordStillEndsWithResultAndRestore) {
    ASSERT_NO_FATAL_FAILURE(
        StartReady({QStringLiteral("--ota-password"), QStringLiteral("other")}));
    const WriteRun run = Write();
    const QString trace = rig_.BoardTrace().mid(run.traceAtConfirm);
    EXPECT_TRUE(trace.contains(QStringLiteral("OTA authentication failed"))) << trace.toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("OTA upload of")));
    ExpectCleanFailedWrite(run);
}

}  // namespace
}  // namespace qvb::e2e
