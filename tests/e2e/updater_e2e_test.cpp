// The real qvb-updater, driven through its windows on a private X server,
// against the board simulator and our uploader, in real time.
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

#include "updater_session.h"

namespace qvb::e2e {
namespace {

using UpdaterEndToEnd = UpdaterSession;

// Nothing is written to the board here, so its last state line must still name the old firmware,
// 1040QVB00. CloseAndStopBoard itself checks that the mode write and the restart follow the close.
TEST_F(UpdaterEndToEnd, StartsUpReadsTheBoardAndRestoresItsModeAtClose) {
    // A fatal failure inside StartReady only returns from StartReady; the macro is what ends the
    // test before it drives an updater that is not ready.
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const QString trace = rig_.BoardTrace();
    // The board check switched the board into USB mode (word 0) on the way.
    EXPECT_GE(FindLine(trace, Request(QStringLiteral("set-mode"), QStringLiteral("01 00 00"))), 0)
        << trace.toStdString();
    // The blank after mode=3 in the check below keeps a value such as 30 from passing.
    const QString finalState = CloseAndStopBoard();
    EXPECT_TRUE(finalState.startsWith(QStringLiteral("state: mode=3 ")))
        << finalState.toStdString();
    EXPECT_TRUE(finalState.contains(QStringLiteral("rom=1040QVB00"))) << finalState.toStdString();
}

TEST_F(UpdaterEndToEnd, WritesTheCarriedFirmwareIntoTheBoard) {
    ASSERT_NO_FATAL_FAILURE(StartReady());
    const WriteRun run = Write();
    ASSERT_TRUE(run.resultShown);
    // Cutting at the confirmation leaves out the start-up traffic, which already holds a
    // rom-version answer.
    const QString trace = rig_.BoardTrace().mid(run.traceAtConfirm);
    EXPECT_TRUE(trace.contains(QStringLiteral("OTA upload of 1616880 bytes: OK")))
        << trace.toStdString();
    // The verdict on the link, then the restart and the ROM version read back.
    const qsizetype verdict = FindLine(trace, QStringLiteral("TX \\S\\S result \"OK\""));
    ASSERT_GE(verdict, 0) << trace.toStdString();
    // Searching from the verdict makes this the read after the upload; an earlier rom-version
    // answer does not count.
    EXPECT_GE(FindLine(trace, QStringLiteral("TX \\S\\S rom-version "), verdict), 0);
    EXPECT_TRUE(ModeRestoredAfter(trace, verdict)) << trace.toStdString();
    EXPECT_FALSE(run.firmwareFileLeft);

    // Nothing named an uploader: the one shipped beside the program wrote,
    // and the settings file still names none.
    EXPECT_TRUE(rig_.Console().contains(
        QStringLiteral("同梱のespotaを使用します（%1）。").arg(rig_.BundledEspota())))
        << rig_.Console().toStdString();
    const QString finalState = CloseAndStopBoard();
    EXPECT_TRUE(finalState.contains(QStringLiteral("rom=1050QVB00"))) << finalState.toStdString();
    EXPECT_FALSE(QFile::exists(rig_.SettingsFolder() + QStringLiteral("/UOf.bin")));
    // The fallback tells two cases apart: a line "App_ESPOta=" gives an empty value and passes,
    // while a missing key gives the fallback text and fails.
    EXPECT_EQ(rig_.SavedOptions().value(QStringLiteral("App_ESPOta"), QStringLiteral("<none>")),
              QString());

    // For example, 500 ms of processor time in a write of 10000 ms gives 5 %; -1 stands for a
    // write without a measured duration. The figures are only reported, not held against a limit.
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

// ExpectCleanFailedWrite closes the updater and stops the board, so it has to come after the
// checks of the trace and the diagnosis.
TEST_F(UpdaterEndToEnd, BoardVerdictBrStillEndsWithResultAndRestore) {
    ASSERT_NO_FATAL_FAILURE(StartReady({.boardFlags = {QStringLiteral("--result-br")}}));
    const WriteRun run = Write();
    const QString trace = rig_.BoardTrace().mid(run.traceAtConfirm);
    EXPECT_GE(FindLine(trace, QStringLiteral("TX \\S\\S result \"BR\"")), 0) << trace.toStdString();
    ExpectDiagnosis(run, QStringLiteral("原因: I/Fボードがファームウェアを受け付けませんでした。"));
    ExpectCleanFailedWrite(run);
}

// The refusal comes before any data is sent, so the trace must show the failed authentication and
// no upload line. WaitForResult takes either line as the end of the upload.
TEST_F(UpdaterEndToEnd, WrongOtaPasswordStillEndsWithResultAndRestore) {
    ASSERT_NO_FATAL_FAILURE(
        StartReady({.boardFlags = {QStringLiteral("--ota-password"), QStringLiteral("other")}}));
    const WriteRun run = Write();
    const QString trace = rig_.BoardTrace().mid(run.traceAtConfirm);
    EXPECT_TRUE(trace.contains(QStringLiteral("OTA authentication failed"))) << trace.toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("OTA upload of")));
    ExpectDiagnosis(run, QStringLiteral("原因: I/Fボードが認証を拒否しました。"));
    ExpectCleanFailedWrite(run);
}

}  // namespace
}  // namespace qvb::e2e
