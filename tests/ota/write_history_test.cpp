/*
 * Checks the history file of firmware writes from both ends: how a record becomes a CSV line, and
 * how the file is read back for display. The first tests work on text alone, through
 * WriteHistoryLine, ParseCsv and the small formatting functions. The later ones append to or read
 * a real file in a temporary folder. Writing goes oldest to newest while reading returns the
 * header and then the newest record first, so row 1 is the last one appended.
 */
#include "ota/write_history.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace qvb {
namespace {

// The model name holds a comma and quotes and the cause a line break, so a line made from this
// record needs the full CSV quoting.
WriteHistoryRecord Sample(WriteResult result) {
    WriteHistoryRecord r;
    // A fixed offset keeps the expected text the same in whatever time zone the tests run.
    r.startedAt = QDateTime(QDate(2026, 12, 16), QTime(19, 40, 5), QTimeZone(9 * 3600));
    r.result = result;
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

TEST(WriteHistory, TimeIsLocalWithTheOffsetInItsOwnColumn) {
    const QDate day(2026, 12, 17);
    const QTime at(14, 25, 30);
    const QDateTime tokyo(day, at, QTimeZone(9 * 3600));
    EXPECT_EQ(HistoryTime(tokyo), "2026/12/17 14:25:30");
    EXPECT_EQ(UtcOffsetText(tokyo), "UTC+09:00");
    EXPECT_EQ(UtcOffsetText(QDateTime(day, at, QTimeZone(0))), "UTC+00:00");
    // The offset is -12600 seconds. The sign belongs in front once: dividing the signed value
    // would give -3 hours and -30 minutes.
    EXPECT_EQ(UtcOffsetText(QDateTime(day, at, QTimeZone(-(3 * 3600 + 30 * 60)))), "UTC-03:30");
}

TEST(WriteHistory, DurationInSecondsWithOneDecimal) {
    EXPECT_EQ(SecondsText(12345), "12.3");
    EXPECT_EQ(SecondsText(0), "0.0");
    // 59.96 seconds rounds up to 60.0; cutting the digits off would give 59.9. There is no change
    // to minutes.
    EXPECT_EQ(SecondsText(59960), "60.0");
}

TEST(WriteHistory, FieldsWithCommasQuotesAndLineBreaksComeBackWhole) {
    const WriteHistoryRecord r = Sample(WriteResult::Timeout);
    const QString line = WriteHistoryLine(r);
    // A quote inside a quoted cell is doubled, and the comma stays inside the cell.
    EXPECT_TRUE(line.contains("\"PL7-MX-RT01, \"\"rev B\"\"\"")) << line.toStdString();
    EXPECT_TRUE(line.contains(",\"=\"\"0123456789ab\"\"\",")) << "the digest is cut to 12 digits";
    const QList<QStringList> rows = ParseCsv(WriteHistoryHeader() + "\r\n" + line + "\r\n");
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[1].size(), rows[0].size());
    EXPECT_EQ(rows[0], WriteHistoryTitles());
    EXPECT_EQ(rows[1][0], "2026/12/16 19:40:05");
    EXPECT_EQ(rows[1][1], "UTC+09:00");
    // The result is stored as its number, and Timeout is 2.
    EXPECT_EQ(rows[1][2], "2");
    EXPECT_EQ(rows[1][4], "12.3");
    EXPECT_EQ(rows[1][7], r.modelName);
    EXPECT_EQ(rows[1][9], "");
    // The column says it is the cause; the cell does not repeat "原因: ".
    EXPECT_EQ(rows[1][13], "line one\nline two");
}

// A cell a spreadsheet would take for a formula shows as text there; the
// history window reads the same cell and shows it the same way.
TEST(WriteHistory, FormulaLikeCellsAreWrittenAsText) {
    struct Cell {
        QString model;
        QString written;
    };
    // A first character of =, +, -, @ or tab gets an apostrophe in front. A later "=" as in
    // "PL7=1" does no harm, and a name that already starts with an apostrophe gets no second one.
    // ParseCsv leaves the apostrophe in the cell.
    for (const Cell& c : {Cell{"=1+1", "'=1+1"}, Cell{"+81 3", "'+81 3"}, Cell{"-A", "'-A"},
                          Cell{"@SUM(A1)", "'@SUM(A1)"}, Cell{"\tx", "'\tx"},
                          Cell{"PL7=1", "PL7=1"}, Cell{"'quoted", "'quoted"}}) {
        WriteHistoryRecord r = Sample(WriteResult::Ok);
        r.modelName = c.model;
        const QList<QStringList> rows = ParseCsv(WriteHistoryLine(r));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][7], c.written) << c.model.toStdString();
    }
}

// Hex digits Excel would read as a number ("0012" as 12, "1E05" as 1.00E+05)
// go in as a formula giving the text; the history window reads the text back.
TEST(WriteHistory, HexDigitsAreWrittenAsAFormulaGivingTextAndReadBackAsTheyWere) {
    struct Digits {
        QString targetId;
        QString sha256;
        QByteArray writtenId;  // the cells as the file holds them
        QByteArray writtenSha;
    };
    // The id 0012 becomes the formula ="0012", and CSV quoting then doubles its quotes and wraps
    // the cell. The commas at both ends pin the whole cell. The digests are cut to 12 digits
    // before they are wrapped.
    const Digits cases[] = {
        {"0012", "1E05000000000000", R"(,"=""0012""",)", R"(,"=""1E0500000000""",)"},
        {"1E05", "000000000012ffff", R"(,"=""1E05""",)", R"(,"=""000000000012""",)"},
        {"", "", ",,", ",,"},  // never read: an empty cell, not =""
    };
    for (const Digits& c : cases) {
        QTemporaryDir dir;
        const QString path = WriteHistoryPath(dir.path());
        WriteHistoryRecord r = Sample(WriteResult::Ok);
        r.targetId = c.targetId;
        r.imageSha256 = c.sha256;
        ASSERT_TRUE(AppendWriteHistory(path, r));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The raw bytes are needed here, because ReadWriteHistory already turns the formulas back
        // into text.
        const QByteArray bytes = f.readAll();
        // Starts after the header's line end, so that a match can come from the record alone.
        const QByteArray record = bytes.mid(bytes.indexOf("\r\n") + 2);
        EXPECT_TRUE(record.contains(c.writtenId)) << record.toStdString();
        EXPECT_TRUE(record.contains(c.writtenSha)) << record.toStdString();
        const QList<QStringList> rows = ReadWriteHistory(path);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1][6], c.targetId);
        EXPECT_EQ(rows[1][11], c.sha256.left(12));
    }
}

TEST(WriteHistory, CellValueUnwrapsOnlyTheTextFormula) {
    struct Cell {
        QString cell;
        QString value;
    };
    // Unwrapping needs both the opening =" and a separate closing quote, and makes doubled quotes
    // single. In the two-character cell =" one quote would have to serve as both, so it stays as
    // it is, like ="x with no end.
    for (const Cell& c :
         {Cell{R"(="0012")", "0012"}, Cell{R"(="a""b")", R"(a"b)"}, Cell{"'=1+1", "'=1+1"},
          Cell{R"(=")", R"(=")"}, Cell{"0012", "0012"}, Cell{R"(="x)", R"(="x)"}}) {
        EXPECT_EQ(HistoryCellValue(c.cell), c.value) << c.cell.toStdString();
    }
}

// A write the network check stopped keeps the check's causes; any other
// keeps its diagnosis.
TEST(WriteHistory, CauseIsTheDiagnosisOrTheNetworkCheckStop) {
    const UploadDiagnosis diagnosis{UploadCause::HostPortInUse, "原因: port", "対処: x"};
    // With no lines from the network check the diagnosis is used, still with its "原因: " in front;
    // that is dropped when the line is written.
    const HistoryCause ownCause = HistoryCauseOf(diagnosis, {});
    EXPECT_EQ(ownCause.name, "host-port-in-use");
    EXPECT_EQ(ownCause.text, "原因: port");
    // Lines from the check win over the diagnosis. The "原因: " lines lose that prefix and are
    // joined with nothing between them, and the "対処: " lines are left out.
    const HistoryCause stopped = HistoryCauseOf(
        UploadDiagnosis{}, {"原因: 一つ目です。", "対処: a", "原因: 二つ目です。", "対処: b"});
    EXPECT_EQ(stopped.name, kNetworkCheckCauseName);
    EXPECT_EQ(stopped.text, "一つ目です。二つ目です。");
}

TEST(WriteHistory, ParsesEmptyFieldsAndBareLineEnds) {
    // A quoted empty cell equals an empty one, a bare line feed ends a row except inside quotes,
    // and the last row counts without a line end.
    const QList<QStringList> rows = ParseCsv("a,,\"\"\nb,\"x\ny\",c");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"a", "", ""}));
    EXPECT_EQ(rows[1], (QStringList{"b", "x\ny", "c"}));
}

struct RecentCase {
    const char* name;
    QByteArray records;  // after the mark and the header
    // The most records to return, not counting the header.
    qsizetype newest;
    QStringList firstCells;  // of the rows read, newest first
    qsizetype olderRecords;
};

// Makes a failure show the case name, where GoogleTest would otherwise dump the bytes of the
// struct.
void PrintTo(const RecentCase& c, std::ostream* os) {
    *os << c.name;
}

class RecentHistoryTest : public ::testing::TestWithParam<RecentCase> {};

// The history window reads only the newest records: they come newest first
// after the header, and the count of the rest is told.
TEST_P(RecentHistoryTest, KeepsTheNewestRecordsAndCountsTheRest) {
    QTemporaryDir dir;
    const QString path = WriteHistoryPath(dir.path());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF" + WriteHistoryHeader().toUtf8() + "\r\n" + GetParam().records);
    }
    const RecentWriteHistory history = ReadRecentWriteHistory(path, GetParam().newest);
    ASSERT_FALSE(history.rows.isEmpty());
    EXPECT_EQ(history.rows[0], WriteHistoryTitles());
    QStringList firstCells;
    // Row 0 is the header, checked above.
    for (qsizetype r = 1; r < history.rows.size(); ++r) {
        firstCells << history.rows[r].value(0);
    }
    EXPECT_EQ(firstCells, GetParam().firstCells);
    EXPECT_EQ(history.olderRecords, GetParam().olderRecords);
}

// In "MoreThanTheLimit" five records with a limit of 2 give e and d and leave 3 older. Blank lines
// are neither returned nor counted, while a last line cut short is a record. A line break inside
// quotes must not split a record, or both the rows and the count would be wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, RecentHistoryTest,
    ::testing::Values(
        RecentCase{"HeaderOnly", "", 2, {}, 0},
        RecentCase{"FewerThanTheLimit", "a,1\r\nb,2\r\n", 3, {"b", "a"}, 0},
        RecentCase{"AsManyAsTheLimit", "a,1\r\nb,2\r\nc,3\r\n", 3, {"c", "b", "a"}, 0},
        RecentCase{"MoreThanTheLimit", "a\r\nb\r\nc\r\nd\r\ne\r\n", 2, {"e", "d"}, 3},
        RecentCase{"LastLineCutShort", "a,1\r\nb,2\r\nc,", 2, {"c", "b"}, 1},
        RecentCase{"BareLineEnds", "a,1\nb,2\nc,3\n", 2, {"c", "b"}, 1},
        RecentCase{"BlankLinesAreNoRecords", "a\r\n\r\n\r\nb\r\n\r\n", 1, {"b"}, 1},
        RecentCase{
            "QuotedLineBreakStaysInItsRecord", "a\r\n\"b\r\nx\",1\r\nc\r\n", 2, {"c", "b\r\nx"}, 1},
        RecentCase{"TextFormulaCellsAreReadAsTheirText", "\"=\"\"0012\"\"\"\r\n", 1, {"0012"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecentHistory, AFileWithoutTheMarkReadsTheSame) {
    QTemporaryDir dir;
    const QString path = WriteHistoryPath(dir.path());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Neither the mark nor CRLF is there; the header must still be recognised and not counted
        // as a record.
        f.write(WriteHistoryHeader().toUtf8() + "\na\nb\n");
    }
    const RecentWriteHistory history = ReadRecentWriteHistory(path, 1);
    EXPECT_EQ(history.rows, (QList<QStringList>{WriteHistoryTitles(), {"b"}}));
    EXPECT_EQ(history.olderRecords, 1);
}

// A broken record of many commas holds no more cells than the file's
// columns: a million of them would cost the window memory and time.
TEST(RecentHistory, ARecordKeepsNoCellsPastTheColumns) {
    QTemporaryDir dir;
    const QString path = WriteHistoryPath(dir.path());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One "a" and 100,000 commas would make 100,001 cells.
        f.write(WriteHistoryHeader().toUtf8() + "\r\na" + QByteArray(100000, ',') + "\r\n");
    }
    const RecentWriteHistory history = ReadRecentWriteHistory(path, 1);
    ASSERT_EQ(history.rows.size(), 2);
    EXPECT_EQ(history.rows[1].size(), WriteHistoryTitles().size());
    EXPECT_EQ(history.rows[1][0], "a");
}

class HistoryFile : public ::testing::Test {
protected:
    // Gives the bytes as they are on disk, mark and line ends included; a file that cannot be
    // opened reads as empty.
    QByteArray Read() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Must be declared before path, which is made from it. The folder and the file in it are
    // removed when the test ends.
    QTemporaryDir dir;
    QString path = WriteHistoryPath(dir.path());
};

TEST_F(HistoryFile, MarkAndHeaderOnceThenOneCrlfLinePerAttemptNewestFirstWhenRead) {
    ASSERT_TRUE(AppendWriteHistory(path, Sample(WriteResult::Ok)));
    ASSERT_TRUE(AppendWriteHistory(path, Sample(WriteResult::Aborted)));
    ASSERT_TRUE(AppendWriteHistory(path, Sample(WriteResult::Timeout)));
    const QByteArray bytes = Read();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + WriteHistoryHeader().toUtf8() + "\r\n"));
    EXPECT_EQ(bytes.count("\xEF\xBB\xBF"), 1);
    EXPECT_EQ(bytes.count(WriteHistoryHeader().toUtf8()), 1);
    // The header and three records end in CRLF; the cause's own line break
    // stays inside its quoted cell.
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QList<QStringList> rows = ReadWriteHistory(path);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], WriteHistoryTitles()) << "the mark is not part of the first title";
    // The last appended, Timeout, comes first, and the first appended, Ok, comes last.
    EXPECT_EQ(rows[1][2], "2");
    EXPECT_EQ(rows[3][2], "0");
}

TEST_F(HistoryFile, AFileMadeWithoutTheMarkIsAppendedToAsItIs) {
    // Its two columns differ from today's. An append neither converts the old lines nor adds a
    // second header.
    const QByteArray earlier = "time,result_code\r\n2026-12-16T19:40:05+09:00,0\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    ASSERT_TRUE(AppendWriteHistory(path, Sample(WriteResult::Aborted)));
    const QByteArray bytes = Read();
    EXPECT_TRUE(bytes.startsWith(earlier));
    EXPECT_FALSE(bytes.contains("\xEF\xBB\xBF"));
    // Exactly one record line follows, so no mark or header was put in the middle of the file.
    EXPECT_EQ(bytes.mid(earlier.size()),
              WriteHistoryLine(Sample(WriteResult::Aborted)).toUtf8() + "\r\n");
}

// A line cut short by a crash stays alone; the next record starts afresh.
TEST_F(HistoryFile, LineCutShortEarlierDoesNotSwallowTheNext) {
    ASSERT_TRUE(AppendWriteHistory(path, Sample(WriteResult::Ok)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // There is no line end, so the next append has to add one before its own record.
    f.write("2026-12-16T19:41:00+09:00,1,NG");
    // Closing writes out QFile's buffer, so that the append below finds the cut line on disk.
    f.close();
    ASSERT_TRUE(AppendWriteHistory(path, Sample(WriteResult::Timeout)));
    const QList<QStringList> rows = ReadWriteHistory(path);
    // The header, two whole records and the cut line. Had the new record been glued to the cut
    // line, there would be three.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][2], "2");
    EXPECT_EQ(rows[1].size(), rows[0].size());
}

TEST_F(HistoryFile, UnwritableFolderFails) {
    // Missing folders are not created: the append reports false, and reading the same path gives
    // no rows, not even a header.
    EXPECT_FALSE(
        AppendWriteHistory(dir.filePath("no/such/folder/history.csv"), Sample(WriteResult::Ok)));
    EXPECT_TRUE(ReadWriteHistory(dir.filePath("no/such/folder/history.csv")).isEmpty());
}

}  // namespace
}  // namespace qvb
