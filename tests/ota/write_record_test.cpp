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
#include "tests/ota/write_fixture.h"

namespace qvb {
namespace {

using test::ToolStep;
using test::WriteFixture;

// Output of a refused password, then no verdict: the board went idle.
std::vector<ToolStep> RefusedPassword() {
    return {{300, "Sending invitation to 192.168.4.1 \r\n", std::nullopt},
            {200, "Authenticating...FAIL\r\n12:00:01 [ERROR]: Authentication Failed\r\n",
             std::nullopt}};
}

struct DiagnosisCase {
    const char* name;
    std::function<void(WriteFixture&)> arrange;
    int code;
    QString cause;  // start of the cause line; empty: none shown
};

void PrintTo(const DiagnosisCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteDiagnosisTest : public ::testing::TestWithParam<DiagnosisCase> {};

TEST_P(WriteDiagnosisTest, CauseAndRemedyFollowTheVerdictAndSitUnderThePage) {
    const DiagnosisCase& c = GetParam();
    WriteFixture f;
    f.adapters = {NetworkAdapter{"Wi-Fi", true, {"192.168.0.12"}}};
    c.arrange(f);
    f.write.WriteFirmwareOta();

    ASSERT_EQ(f.writeUi.answers.results, std::vector<int>{c.code});
    ASSERT_EQ(f.writeUi.details.size(), 1u);
    const QStringList detail = f.writeUi.details.front();
    const QStringList log = f.logPane.Lines();
    if (c.cause.isEmpty()) {
        EXPECT_TRUE(detail.isEmpty()) << detail.join('|').toStdString();
        EXPECT_FALSE(log.join('\n').contains("原因: "));
        return;
    }
    ASSERT_EQ(detail.size(), 2);
    EXPECT_TRUE(detail[0].startsWith(c.cause)) << detail[0].toStdString();
    EXPECT_TRUE(detail[1].startsWith("対処: ")) << detail[1].toStdString();
    // The verdict lines stay as they were; the diagnosis comes last.
    EXPECT_EQ(log.mid(log.size() - 2), detail) << log.join('\n').toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Writes, WriteDiagnosisTest, ::testing::Values(
    DiagnosisCase{"Success", [](WriteFixture&) {}, kWriteResultOk, {}},
    DiagnosisCase{"PasswordRefused", [](WriteFixture& f) { f.runner.steps = RefusedPassword(); },
                  kWriteResultTimeout, "原因: I/Fボードが認証を拒否しました。"},
    DiagnosisCase{"BoardSaysBr",
                  [](WriteFixture& f) { f.runner.steps = WriteFixture::Upload({{false, {}}}); },
                  kWriteResultAborted, "原因: I/Fボードがファームウェアを受け付けませんでした。"},
    DiagnosisCase{"NoVerdict",
                  [](WriteFixture& f) { f.runner.steps = WriteFixture::Upload(std::nullopt); },
                  kWriteResultTimeout, "原因: 時間内にI/Fボードから書き込み結果が届きませんでした。"},
    DiagnosisCase{"UploaderNotStartable", [](WriteFixture& f) { f.runner.startable = false; },
                  kWriteResultToolError, "原因: espota"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three writes (OK, BR, time-out), one line each, read back by Python's csv
// module as any spreadsheet or script would.
TEST(WriteHistory, EachAttemptAppendsALineOthersCanRead) {
    QTemporaryDir folder;
    WriteFixture f;
    f.deps.historyFolder = folder.path();
    f.state.RomVersion = "1040QVB00";
    f.state.ModelName = "PL7-MX-RT01";
    f.state.TargetId = "1234";
    ASSERT_TRUE(f.write.WriteFirmwareOta());
    f.runner.steps = WriteFixture::Upload({{false, {}}});
    ASSERT_FALSE(f.write.WriteFirmwareOta());
    f.runner.steps = WriteFixture::Upload(std::nullopt);
    ASSERT_FALSE(f.write.WriteFirmwareOta());

    const QString path = WriteHistoryPath(folder.path());
    const QList<QStringList> rows = ParseCsv(QString::fromUtf8(Read(path)));
    ASSERT_EQ(rows.size(), 4);
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash(f.FirmwareImage(), QCryptographicHash::Sha256).toHex().left(12));
    const QStringList codes{"0", "1", "2"};
    const QStringList before{"1040QVB00", "1050QVB00", "1050QVB00"};
    const QStringList after{"1050QVB00", "", ""};
    const QStringList causes{"", "image-refused", "no-verdict"};
    for (int i = 0; i < 3; ++i) {
        const QStringList& r = rows[i + 1];
        ASSERT_EQ(r.size(), rows[0].size()) << i;
        EXPECT_TRUE(
            r[0].contains(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")))
            << r[0].toStdString();
        EXPECT_TRUE(r[1].contains(QRegularExpression("^UTC[+-]\\d\\d:\\d\\d$")))
            << r[1].toStdString();
        EXPECT_EQ(r[2], codes[i]);
        EXPECT_TRUE(r[4].contains(QRegularExpression("^\\d+\\.\\d$"))) << r[4].toStdString();
        EXPECT_EQ(r[6], "1234");
        EXPECT_EQ(r[7], "PL7-MX-RT01");
        EXPECT_EQ(r[8], before[i]) << i;
        EXPECT_EQ(r[9], after[i]) << i;
        EXPECT_EQ(r[10], "1050QVB00");
        EXPECT_EQ(r[11], sha);
        EXPECT_EQ(r[12], causes[i]);
    }
    EXPECT_EQ(rows[1][3], "OK ファームウェア書き込みが正常に完了しました。");
    EXPECT_EQ(rows[3][3],
              "NG タイムアウトしました。接続を確認し、もう一度書き込みを行ってください。");
    EXPECT_EQ(rows[3][13], "時間内にI/Fボードから書き込み結果が届きませんでした。");

    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 not found";
    }
    QProcess reader;
    reader.start(python,
                 {"-c",
                  "import csv, sys\n"
                  "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig')))\n"
                  "print(len(rows), len({len(r) for r in rows}), rows[1][2], rows[2][2],"
                  " rows[3][2], rows[3][10], rows[0][0])",
                  path});
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput().trimmed()),
              "4 1 0 1 2 1050QVB00 日時")
        << reader.readAllStandardError().toStdString();
}

// Excel keeps an open CSV locked on Windows: the write stands, the log says
// what to do, and the record itself is in the log so nothing of it is lost.
TEST(WriteHistory, FileThatCannotBeWrittenLeavesTheWholeRecordInTheLog) {
    QTemporaryDir folder;
    WriteFixture f;
    f.deps.historyFolder = folder.filePath("missing/folder");
    ASSERT_TRUE(f.write.WriteFirmwareOta());
    const QStringList log = f.logPane.Lines();
    // indexOf with an expression wants a whole-line match.
    const qsizetype told =
        log.indexOf(QRegularExpression("書き込み履歴を保存できませんでした: .*"));
    ASSERT_GE(told, 0) << log.join('\n').toStdString();
    ASSERT_LT(told + 2, log.size());
    EXPECT_TRUE(log[told + 1].contains("Excel")) << log[told + 1].toStdString();
    const QList<QStringList> record = ParseCsv(log[told + 2]);
    ASSERT_EQ(record.size(), 1);
    EXPECT_EQ(record[0].size(), WriteHistoryTitles().size());
    EXPECT_EQ(record[0][2], "0");
    EXPECT_EQ(f.writeUi.answers.results, std::vector<int>{kWriteResultOk});
    EXPECT_TRUE(log.contains("OK:ファームウェア書き込みが正常に完了しました。"));
}

}  // namespace
}  // namespace qvb
