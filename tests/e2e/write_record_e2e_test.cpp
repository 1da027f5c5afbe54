// What a write leaves for the technician and for support, end to end: the
// cause of a failure with its remedy, the fixed PC-side port, history.csv and
// the session's log file.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

#include "ota/write_history.h"
#include "updater_session.h"

namespace qvb::e2e {
namespace {

using WriteRecords = UpdaterSession;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The most common field failure: the board cannot connect back to the PC.
// With OtaHostPort the uploader listens on that port and the remedy names it.
TEST_F(WriteRecords, FirewallBlockingTheBoardIsNamedWithTheFixedPort) {
    ASSERT_NO_FATAL_FAILURE(
        StartReady({.boardFlags = {QStringLiteral("--no-connect-back")},
                    .settings = {{QStringLiteral("OtaHostPort"), QStringLiteral("40123")}}}));
    const WriteRun run = Write();
    ASSERT_TRUE(run.resultShown);
    const QString trace = rig_.BoardTrace().mid(run.traceAtConfirm);
    // The invitation carries the PC's port: the uploader got "-P 40123".
    EXPECT_GE(FindLine(trace, QStringLiteral("OTA invitation: 0 40123 1616880 ")), 0)
        << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("OTA connection back blocked")));
    EXPECT_EQ(run.resultCode, 3);
    // The page itself is the one it always was.
    EXPECT_TRUE(rig_.Console().contains(
        QStringLiteral("qvb.user: result: 3 NG | \nespota.exeでエラーが発生しました。")));
    ExpectDiagnosis(
        run,
        QStringLiteral("原因: espotaの待ち時間内に、I/FボードからPCへの接続がありませんでした。"));
    EXPECT_TRUE(rig_.Console().contains(QStringLiteral("TCPポート40123")));

    const QList<QStringList> rows = ReadWriteHistory(WriteHistoryPath(rig_.SettingsFolder()));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(2), "3");
    EXPECT_EQ(rows[1].value(8), "1040QVB00");
    EXPECT_EQ(rows[1].value(12), "no-connect-back");

    const QDir logs(rig_.SettingsFolder() + QStringLiteral("/logs"));
    const QStringList files = logs.entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString session = QString::fromUtf8(ReadAll(logs.filePath(files.first())));
    EXPECT_TRUE(session.contains(
        QStringLiteral(" 原因: espotaの待ち時間内に、I/FボードからPCへの接続がありませんでした。")))
        << session.toStdString();
    ExpectCleanFailedWrite(run);
}

// History lines already written survive an updater killed mid-write.
TEST_F(WriteRecords, KillingTheUpdaterMidWriteKeepsEarlierHistory) {
    ASSERT_NO_FATAL_FAILURE(StartReady(
        {.boardFlags = {QStringLiteral("--stall-upload-at"), QStringLiteral("300000")}}));
    const QString path = WriteHistoryPath(rig_.SettingsFolder());
    for (const WriteResult result : {WriteResult::Ok, WriteResult::Aborted, WriteResult::Timeout}) {
        WriteHistoryRecord earlier;
        earlier.startedAt = QDateTime::currentDateTime();
        earlier.result = result;
        ASSERT_TRUE(AppendWriteHistory(path, earlier));
    }
    const QByteArray before = ReadAll(path);

    const XDisplay& x = rig_.Display();
    ASSERT_TRUE(
        x.FocusAndKey(x.WaitForWindow(kMainWindowTitle, kWindowMs), {QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(
        x.FocusAndKey(x.WaitForWindow(kConfirmTitle, kWindowMs), {QStringLiteral("Return")}));
    ASSERT_TRUE(rig_.Board().WaitForTrace(QStringLiteral("OTA upload stalled"), kWriteMs))
        << rig_.BoardTrace().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(rig_.UpdaterPid()), SIGKILL), 0);
    EXPECT_FALSE(rig_.UpdaterExited(kCloseMs));  // killed, not ended

    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(ReadWriteHistory(path).size(), 4);
}

}  // namespace
}  // namespace qvb::e2e
