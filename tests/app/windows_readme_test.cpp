// The readme in the Windows zip, as Notepad on an older Windows opens it and
// as a technician reads it before the first write.
#include <QFile>
#include <QRegularExpression>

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

// A space stands between a Japanese and an ASCII word only inside a name
// quoted from Windows' own screens.
TEST(WindowsReadmeTest, JapanesePartPutsNoSpaceBetweenJapaneseAndAsciiWords) {
    QString japanese = QString::fromUtf8(ReadReadme().mid(3)).section("[English]", 0, 0);
    japanese.remove(QStringLiteral("Windows Defender ファイアウォール"));
    const QRegularExpression gap(
        QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}] [A-Za-z0-9]|[A-Za-z0-9] "
                       "[\\p{Han}\\p{Hiragana}\\p{Katakana}]"));
    const QRegularExpressionMatch found = gap.match(japanese);
    EXPECT_FALSE(found.hasMatch()) << japanese.mid(found.capturedStart() - 10, 30).toStdString();
}

// Windows decides a network's category; the readme says only what may happen.
TEST(WindowsReadmeTest, TheBoardsNetworkIsPublicOnlyPossibly) {
    const QString text = QString::fromUtf8(ReadReadme().mid(3));
    EXPECT_TRUE(text.contains(QStringLiteral("として扱われることがあります")));
    EXPECT_FALSE(text.contains(QStringLiteral("として扱われます")));
    EXPECT_TRUE(text.contains(QStringLiteral("may treat the board's Wi-Fi")));
}

}  // namespace
}  // namespace qvb
