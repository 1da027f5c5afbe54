/*
 * Checks the log file that each run writes into the "logs" folder. Opening a SessionLog picks a
 * free name from the start time and thins out old logs. Append then adds one line with its time
 * and cuts the file back when it grows past its cap. The start time and line times are passed in,
 * so names and contents can be compared exactly.
 */
#include "core/session_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvb {
namespace {

const QDateTime kStart(QDate(2026, 12, 16), QTime(19, 40, 5));

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SessionLog, OneFilePerRunNamedByItsStart) {
    QTemporaryDir dir;
    SessionLog log(dir.path(), kStart);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(log.Path(), dir.filePath("logs/20261216-194005.log"));
    log.Append("OK:ファームウェア書き込みが正常に完了しました。", QTime(19, 41, 2, 7));
    log.Append("second", QTime(19, 41, 3));
    // Flushed per line: readable while the run goes on. Notepad reads it as
    // UTF-8 (the mark) and line by line (CRLF).
    EXPECT_EQ(Read(log.Path()),
              "\xEF\xBB\xBF"
              "19:41:02.007 OK:ファームウェア書き込みが正常に完了しました。\r\n"
              "19:41:03.000 second\r\n");
}

TEST(SessionLog, RunsInTheSameSecondKeepTheirOwnFiles) {
    QTemporaryDir dir;
    SessionLog first(dir.path(), kStart);
    SessionLog second(dir.path(), kStart);
    ASSERT_TRUE(second.IsOpen());
    EXPECT_NE(first.Path(), second.Path());
    first.Append("a", QTime(0, 0));
    // Only the mark is there: the line from first did not end up in the file of second.
    EXPECT_EQ(Read(second.Path()), "\xEF\xBB\xBF");
}

TEST(SessionLog, KeepsTheNewestFifty) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("logs"));
    for (int i = 0; i < 60; ++i) {
        // One log a day, from 60 days before the start to 1 day before it.
        QFile f(dir.filePath("logs/" + SessionLogName(kStart.addDays(-60 + i))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile other(dir.filePath("logs/notes.txt"));  // not ours: left alone
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    SessionLog log(dir.path(), kStart);
    const QStringList left =
        QDir(dir.filePath("logs")).entryList({"*.log"}, QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), kKeptSessionLogs);
    EXPECT_EQ(left.last(), "20261216-194005.log");
    // The new log counts towards the fifty, which leaves room for 49 old ones, from 49 days back
    // to yesterday.
    EXPECT_EQ(left.first(), SessionLogName(kStart.addDays(-49)));
    EXPECT_TRUE(QFile::exists(dir.filePath("logs/notes.txt")));
}

// Past the cap the older half goes: what is left starts with a note and
// whole lines, and ends with the newest one.
TEST(SessionLog, AFileAboveTheCapKeepsItsNewestHalf) {
    QTemporaryDir dir;
    SessionLog log(dir.path(), kStart);
    const QString filler(1000, u'x');
    // Each line is longer than 1000 bytes with its time, number and line end, so this many must
    // pass the cap.
    const int lines = static_cast<int>(kMaxSessionLogBytes / 1000) + 100;
    for (int i = 0; i < lines; ++i) {
        log.Append(QString::number(i) + u' ' + filler, QTime(1, 2, 3));
    }
    const QByteArray text = Read(log.Path());
    EXPECT_LE(text.size(), kMaxSessionLogBytes);
    EXPECT_GE(text.size(), kMaxSessionLogBytes / 2);
    ASSERT_TRUE(text.startsWith("\xEF\xBB\xBF")) << "the mark stays at the start";
    EXPECT_EQ(text.count("\xEF\xBB\xBF"), 1);
    // Every line feed must still follow its carriage return, so no cut fell between the two.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    // mid(3) skips the three bytes of the mark. Splitting at the line feed leaves a carriage
    // return on each line but the last.
    const QList<QByteArray> kept = text.mid(3).trimmed().split('\n');
    EXPECT_TRUE(
        kept.first().startsWith("--- ログが上限の4 MBを超えたため、古い行を削除しました ---\r"))
        << kept.first().toStdString();
    for (qsizetype i = 1; i < kept.size(); ++i) {
        ASSERT_TRUE(kept[i].startsWith("01:02:03.000 ")) << "line " << i << " cut";
    }
    EXPECT_TRUE(kept.last().startsWith("01:02:03.000 " + QByteArray::number(lines - 1) + ' '));
    EXPECT_FALSE(text.contains("01:02:03.000 0 "));
}

TEST(SessionLog, UnwritableFolderLeavesTheLogClosed) {
    QTemporaryDir dir;
    // A file named "logs" stands where the folder should go, so it cannot be created.
    QFile blocker(dir.filePath("logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SessionLog log(dir.path(), kStart);
    EXPECT_FALSE(log.IsOpen());
    log.Append("nowhere");  // harmless
}

}  // namespace
}  // namespace qvb
