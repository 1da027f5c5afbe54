#include "ota/write_history.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace qvb {
namespace {

WriteHistoryRecord Sample(int code) {
    WriteHistoryRecord r;
    r.startedAt = QDateTime(QDate(2026, 12, 16), QTime(19, 40, 5), QTimeZone(9 * 3600));
    r.resultCode = code;
    r.resultPage = QStringLiteral("NG タイムアウトしました。");
    r.durationMs = 12345;
    r.port = QStringLiteral("COM3");
    r.targetId = QStringLiteral("1234");
    r.modelName = QStringLiteral("PL7-MX-RT01, \"rev B\"");
    r.romBefore = QStringLiteral("1040QVB00");
    r.imageVersion = QStringLiteral("1050QVB00");
    r.imageSha256 =
        QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    r.cause = QStringLiteral("no-verdict");
    r.causeText = QStringLiteral("原因: line one\nline two");
    return r;
}

TEST(WriteHistory, TimeCarriesTheLocalOffset) {
    const QDate day(2026, 12, 16);
    const QTime at(19, 40, 5);
    EXPECT_EQ(IsoLocalTime(QDateTime(day, at, QTimeZone(9 * 3600))), "2026-12-16T19:40:05+09:00");
    EXPECT_EQ(IsoLocalTime(QDateTime(day, at, QTimeZone(0))), "2026-12-16T19:40:05+00:00");
    EXPECT_EQ(IsoLocalTime(QDateTime(day, at, QTimeZone(-(3 * 3600 + 30 * 60)))),
              "2026-12-16T19:40:05-03:30");
}

TEST(WriteHistory, FieldsWithCommasQuotesAndLineBreaksComeBackWhole) {
    const WriteHistoryRecord r = Sample(2);
    const QString line = WriteHistoryLine(r);
    EXPECT_TRUE(line.contains("\"PL7-MX-RT01, \"\"rev B\"\"\"")) << line.toStdString();
    EXPECT_TRUE(line.contains(",0123456789ab,")) << "the digest is cut to 12 digits";
    const QList<QStringList> rows = ParseCsv(WriteHistoryHeader() + "\r\n" + line + "\r\n");
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[1].size(), rows[0].size());
    EXPECT_EQ(rows[1][0], "2026-12-16T19:40:05+09:00");
    EXPECT_EQ(rows[1][1], "2");
    EXPECT_EQ(rows[1][6], r.modelName);
    EXPECT_EQ(rows[1][8], "");
    EXPECT_EQ(rows[1][12], r.causeText);
}

TEST(WriteHistory, ParsesEmptyFieldsAndBareLineEnds) {
    const QList<QStringList> rows = ParseCsv("a,,\"\"\nb,\"x\ny\",c");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"a", "", ""}));
    EXPECT_EQ(rows[1], (QStringList{"b", "x\ny", "c"}));
}

class HistoryFile : public ::testing::Test {
protected:
    QByteArray Read() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString path = WriteHistoryPath(dir.path());
};

TEST_F(HistoryFile, HeaderOnceThenOneLinePerAttemptNewestFirstWhenRead) {
    ASSERT_TRUE(AppendWriteHistory(path, Sample(0)));
    ASSERT_TRUE(AppendWriteHistory(path, Sample(1)));
    ASSERT_TRUE(AppendWriteHistory(path, Sample(2)));
    EXPECT_TRUE(Read().startsWith(WriteHistoryHeader().toUtf8() + "\r\n"));
    EXPECT_EQ(Read().count(WriteHistoryHeader().toUtf8()), 1);
    const QList<QStringList> rows = ReadWriteHistory(path);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][1], "2");
    EXPECT_EQ(rows[3][1], "0");
}

// A line cut short by a crash stays alone; the next record starts afresh.
TEST_F(HistoryFile, LineCutShortEarlierDoesNotSwallowTheNext) {
    ASSERT_TRUE(AppendWriteHistory(path, Sample(0)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("2026-12-16T19:41:00+09:00,1,NG");
    f.close();
    ASSERT_TRUE(AppendWriteHistory(path, Sample(2)));
    const QList<QStringList> rows = ReadWriteHistory(path);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][1], "2");
    EXPECT_EQ(rows[1].size(), rows[0].size());
}

TEST_F(HistoryFile, UnwritableFolderFails) {
    EXPECT_FALSE(AppendWriteHistory(dir.filePath("no/such/folder/history.csv"), Sample(0)));
    EXPECT_TRUE(ReadWriteHistory(dir.filePath("no/such/folder/history.csv")).isEmpty());
}

}  // namespace
}  // namespace qvb
