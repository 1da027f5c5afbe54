// What a finished write tells beyond its page: the cause of a failure in the
// log and on the result dialog, and its line in history.csv.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ota/write_history.h"
#include "tests/ota/network_facts_fixture.h"
#include "tests/ota/write_fixture.h"

namespace qvb {
namespace {

using test::ToolStep;
using test::WriteFixture;

// Output of a refused password, then no verdict: the board went idle.
std::vector<ToolStep> RefusedPassword() {
    // The refusal and its error line arrive in one step, and no step has a value in its last
    // field. The PasswordRefused row therefore expects Timeout as the result, while the cause
    // still names the refused password.
    return {{300, "Sending invitation to 192.168.4.1 \r\n", std::nullopt},
            {200, "Authenticating...FAIL\r\n12:00:01 [ERROR]: Authentication Failed\r\n",
             std::nullopt}};
}

// One row: what to change in the fixture before the write, the verdict to expect and the start of
// the cause line. The name becomes part of the test's name through the generator at the end of the
// suite, so it must be unique and hold only letters, digits and underscores.
struct DiagnosisCase {
    const char* name;
    std::function<void(WriteFixture&)> arrange;
    WriteResult result;
    QString cause;  // start of the cause line; empty: none shown
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const DiagnosisCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteDiagnosisTest : public ::testing::TestWithParam<DiagnosisCase> {};

TEST_P(WriteDiagnosisTest, CauseAndRemedyFollowTheVerdictAndSitUnderThePage) {
    const DiagnosisCase& c = GetParam();
    WriteFixture f;
    f.adapters = {NetworkAdapter{"Wi-Fi", true, {"192.168.0.12"}}};
    // Runs after the adapters are set and before the write, so a row can override anything
    // prepared above.
    c.arrange(f);
    f.write.WriteFirmware();

    // Comparing the whole vector also checks that exactly one result was shown, not just that the
    // right one was among them.
    ASSERT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{c.result});
    // Stops here if no details were passed on, because front() on an empty container is undefined.
    ASSERT_EQ(f.writeUi.details.size(), 1u);
    const QStringList detail = f.writeUi.details.front();
    const QStringList log = f.logPane.Lines();
    // The Success row: neither the dialog nor the log may mention a cause. Returning early leaves
    // the checks for two detail lines to the failures.
    if (c.cause.isEmpty()) {
        EXPECT_TRUE(detail.isEmpty()) << detail.join('|').toStdString();
        EXPECT_FALSE(log.join('\n').contains("原因: "));
        return;
    }
    ASSERT_EQ(detail.size(), 2);
    // Only the start is compared, so a row can stop where the wording is not its concern;
    // UploaderNotStartable gives no more than "原因: espota".
    EXPECT_TRUE(detail[0].startsWith(c.cause)) << detail[0].toStdString();
    EXPECT_TRUE(detail[1].startsWith("対処: ")) << detail[1].toStdString();
    // The verdict lines stay as they were; the diagnosis comes last.
    EXPECT_EQ(log.mid(log.size() - 2), detail) << log.join('\n').toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Writes, WriteDiagnosisTest, ::testing::Values(
    DiagnosisCase{"Success", [](WriteFixture&) {}, WriteResult::Ok, {}},
    DiagnosisCase{"PasswordRefused", [](WriteFixture& f) { f.runner.steps = RefusedPassword(); },
                  WriteResult::Timeout, "原因: I/Fボードが認証を拒否しました。"},
    DiagnosisCase{"BoardSaysBr",
                  [](WriteFixture& f) { f.runner.steps = WriteFixture::Upload({{false, {}}}); },
                  WriteResult::Aborted, "原因: I/Fボードがファームウェアを受け付けませんでした。"},
    DiagnosisCase{"NoVerdict",
                  [](WriteFixture& f) { f.runner.steps = WriteFixture::Upload(std::nullopt); },
                  WriteResult::Timeout, "原因: 時間内にI/Fボードから書き込み結果が届きませんでした。"},
    DiagnosisCase{"UploaderNotStartable", [](WriteFixture& f) { f.runner.startable = false; },
                  WriteResult::ToolError, "原因: espota"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

QByteArray Read(const QString& path) {
    // A file that cannot be opened reads as empty, so a missing history ends at the row count
    // check of the caller.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three writes (OK, BR, time-out), one line each, read back by Python's csv
// module as any spreadsheet or script would.
TEST(WriteHistory, EachAttemptAppendsALineOthersCanRead) {
    // Declared before the fixture and so destroyed after it: the folder still exists for as long
    // as the fixture does.
    QTemporaryDir folder;
    WriteFixture f;
    f.deps.historyFolder = folder.path();
    // Set only once. The first write is expected to move it from 1040QVB00 to 1050QVB00, which is
    // why the later rows expect 1050QVB00 as the version before the write.
    f.state.RomVersion = "1040QVB00";
    f.state.modelName = "PL7-MX-RT01";
    // The leading zeros matter: a spreadsheet would turn a bare 0012 into the number 12. The file
    // therefore holds the cell as ="0012", which the Python check at the end sees in its raw form.
    f.state.targetId = "0012";
    // Uses the fixture's own steps, which end in success. The two writes after it replace the
    // steps, and the order of the three calls is the order of the rows.
    ASSERT_TRUE(f.write.WriteFirmware());
    f.runner.steps = WriteFixture::Upload({{false, {}}});
    ASSERT_FALSE(f.write.WriteFirmware());
    f.runner.steps = WriteFixture::Upload(std::nullopt);
    ASSERT_FALSE(f.write.WriteFirmware());

    const QString path = WriteHistoryPath(folder.path());
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(Read(path)));
    // One title row and three records: the titles must not be repeated when a later write appends.
    ASSERT_EQ(rows.size(), 4);
    // The column holds only the first 12 hex digits, that is 6 of the digest's 32 bytes, so the
    // expected value is cut to the same length.
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(f.FirmwareImage(), QCryptographicHash::Sha256).toHex().left(12));
    // Columns are found by their titles, so the table reads as the file does.
    const QStringList& titles = rows[0];
    // Looks a cell up by its column title and strips the spreadsheet form, so ="0012" compares as
    // 0012. An unknown title or a short row gives "<no column>", which fails the comparison
    // instead of reading out of range.
    const auto field = [&titles](const QStringList& row, const char* title) {
        const qsizetype column = titles.indexOf(QString::fromUtf8(title));
        return column < 0 || column >= row.size() ? QStringLiteral("<no column>")
                                                  : HistoryCellValue(row[column]);
    };
    // Holds only what differs between the three records; values common to them all are written out
    // in the loop.
    struct ExpectedRow {
        const char* code;
        const char* result;  // empty: not compared
        const char* romBefore;
        const char* romAfter;
        const char* causeCode;
        const char* cause;  // empty: not compared
    };
    const ExpectedRow expected[] = {
        {"0", "OK ファームウェア書き込みが正常に完了しました。", "1040QVB00", "1050QVB00", "", ""},
        {"1", "", "1050QVB00", "", "image-refused", ""},
        {"2", "NG タイムアウトしました。接続を確認し、もう一度書き込みを行ってください。",
         "1050QVB00", "", "no-verdict", "時間内にI/Fボードから書き込み結果が届きませんでした。"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ExpectedRow& e = expected[i];
        // Row 0 is the titles, so record i stands at i + 1.
        const QStringList& r = rows[static_cast<qsizetype>(i) + 1];
        ASSERT_EQ(r.size(), titles.size()) << i;
        // The anchors make contains() a match of the whole cell, so text before or after the time
        // fails too.
        EXPECT_TRUE(field(r, "日時").contains(
            QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")))
            << field(r, "日時").toStdString();
        EXPECT_TRUE(field(r, "UTCとの時差").contains(QRegularExpression("^UTC[+-]\\d\\d:\\d\\d$")))
            << field(r, "UTCとの時差").toStdString();
        EXPECT_EQ(field(r, "結果コード"), e.code);
        // An empty string starts with its terminating zero, so the test is false and the column is
        // left uncompared.
        if (*e.result) {
            EXPECT_EQ(field(r, "結果"), QString::fromUtf8(e.result));
        }
        // Seconds with exactly one decimal: 12.3 passes, 12 and 12.34 do not.
        EXPECT_TRUE(field(r, "所要時間（秒）").contains(QRegularExpression("^\\d+\\.\\d$")))
            << field(r, "所要時間（秒）").toStdString();
        EXPECT_EQ(field(r, "ターゲットID"), "0012");
        EXPECT_EQ(field(r, "機種名"), "PL7-MX-RT01");
        EXPECT_EQ(field(r, "書き込み前ROM"), e.romBefore) << i;
        EXPECT_EQ(field(r, "書き込み後ROM"), e.romAfter) << i;
        // The version of the image offered, so it is the same for failed writes, whose version
        // after the write stays empty.
        EXPECT_EQ(field(r, "ファームウェアバージョン"), "1050QVB00");
        EXPECT_EQ(field(r, "SHA-256（先頭12桁）"), sha);
        EXPECT_EQ(field(r, "原因コード"), e.causeCode);
        if (*e.cause) {
            EXPECT_EQ(field(r, "原因"), QString::fromUtf8(e.cause));
        }
    }

    const QString python = QStandardPaths::findExecutable("python3");
    // Everything above has already been checked by now; without Python only the cross-check by a
    // second reader is left out.
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 not found";
    }
    QProcess reader;
    // The utf-8-sig codec drops a byte order mark if there is one, so the first title compares
    // clean, and newline='' leaves line ends to the csv module. The output reads: 4 rows, 1
    // distinct row width, result codes 0, 1 and 2, the version before the third write, the first
    // title and the raw target ID.
    reader.start(python,
                 {"-c",
                  "import csv, sys\n"
                  "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig')))\n"
                  "print(len(rows), len({len(r) for r in rows}), rows[1][2], rows[2][2],"
                  " rows[3][2], rows[3][10], rows[0][0], rows[1][6])",
                  path});
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput().trimmed()),
              "4 1 0 1 2 1050QVB00 日時 =\"0012\"")
        << reader.readAllStandardError().toStdString();
}

// A write the network check stopped never reached the uploader, so the
// record's cause is the check's.
TEST(WriteHistory, AWriteTheNetworkCheckStoppedKeepsTheCheckCause) {
    QTemporaryDir folder;
    WriteFixture f;
    f.deps.historyFolder = folder.path();
    f.deps.networkFacts = [](const NetworkCheckTarget&) {
        NetworkFacts facts;
        facts.adaptersRead = true;
        facts.adapters = {{"Wi-Fi", AdapterKind::Wifi, 12, {{0xC0A80402, 24}}}};
        facts.routeAdapter = "Wi-Fi";
        facts.firewall = {.category = NetworkCategory::Public,
                          .enabled = Known::Yes,
                          .blocksAllInbound = Known::Yes};
        return test::AllFactsIn(facts);
    };
    ASSERT_FALSE(f.write.WriteFirmware());
    ASSERT_EQ(f.writeUi.details.size(), 1u);
    const QString shownCause = f.writeUi.details.front().front();
    // Checked before the prefix is cut off by length further down; otherwise the cut could remove
    // part of the cause itself.
    ASSERT_TRUE(shownCause.startsWith(kCausePrefix)) << shownCause.toStdString();

    const QList<QStringList> rows = ReadWriteHistory(WriteHistoryPath(folder.path()));
    ASSERT_EQ(rows.size(), 2);
    const QStringList& titles = rows[0];
    const QStringList& record = rows[1];
    ASSERT_EQ(record.size(), titles.size());
    // The same result code as an image the board refused, so only the cause code tells the two
    // apart.
    EXPECT_EQ(record[titles.indexOf("結果コード")], "1");
    EXPECT_EQ(record[titles.indexOf("原因コード")], kNetworkCheckCauseName);
    // The dialog shows the cause with its prefix, the history stores it without.
    EXPECT_EQ(record[titles.indexOf("原因")], shownCause.mid(kCausePrefix.size()));
}

// Excel keeps an open CSV locked on Windows: the write stands, the log says
// what to do, and the record itself is in the log so nothing of it is lost.
TEST(WriteHistory, FileThatCannotBeWrittenLeavesTheWholeRecordInTheLog) {
    QTemporaryDir folder;
    WriteFixture f;
    // The parent folder does not exist either, so saving fails on every platform without needing a
    // locked file.
    f.deps.historyFolder = folder.filePath("missing/folder");
    ASSERT_TRUE(f.write.WriteFirmware());
    const QStringList log = f.logPane.Lines();
    // indexOf with an expression wants a whole-line match.
    const qsizetype told =
        log.indexOf(QRegularExpression("書き込み履歴を保存できませんでした: .*"));
    // Three log lines belong together: the failure, the advice that names Excel, and the record.
    // The bounds are checked first because the next two lines are read by offset.
    ASSERT_GE(told, 0) << log.join('\n').toStdString();
    ASSERT_LT(told + 2, log.size());
    EXPECT_TRUE(log[told + 1].contains("Excel")) << log[told + 1].toStdString();
    // The logged record has no title row, so its cells are taken by position; index 2 is the
    // result code, as in the Python check.
    const QList<QStringList> record = ParseCsv(log[told + 2]);
    ASSERT_EQ(record.size(), 1);
    EXPECT_EQ(record[0].size(), WriteHistoryTitles().size());
    EXPECT_EQ(record[0][2], "0");
    EXPECT_EQ(f.writeUi.answers.results, std::vector<WriteResult>{WriteResult::Ok});
    EXPECT_TRUE(log.contains("OK:ファームウェア書き込みが正常に完了しました。"));
}

}  // namespace
}  // namespace qvb
