// The readme in the Windows zip, as Notepad on an older Windows opens it and
// as a technician reads it before the first write.
#include <QFile>

#include <gtest/gtest.h>

namespace qvb {
namespace {

QByteArray ReadReadme() {
    QFile file(QStringLiteral(QVB_WINDOWS_README));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(WindowsReadmeTest, Utf8WithAByteOrderMarkAndCrlfLineEnds) {
    const QByteArray bytes = ReadReadme();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
}

TEST(WindowsReadmeTest, NamesTheProductAndTheStepsBeforeTheFirstWrite) {
    const QString text = QString::fromUtf8(ReadReadme().mid(3));  // after the mark
    EXPECT_TRUE(text.startsWith("I/Fボード ファームウェアアップデート"))
        << text.left(40).toStdString();
    for (const char* fact :
         {"「実行パスのエラー」を表示して", "espota.exeはこのZIPに同梱しています",
          "「設定」→「実行ファイル再設定」", "「パブリック ネットワーク」", "SSIDを選んで",
          "history.csv"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(fact))) << fact;
    }
    // The zip carries the uploader: nothing may send the user to fetch one.
    EXPECT_FALSE(text.contains(QStringLiteral("含まれていません")));
    EXPECT_FALSE(text.contains(QStringLiteral("not in this zip")));
}

}  // namespace
}  // namespace qvb
