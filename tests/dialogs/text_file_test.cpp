/*
 * Writes raw bytes to a temporary file and checks the lines ReadTextLines makes of them. The cases
 * cover how the encoding is picked and which line ends count. A result without a value means
 * unreadable, while an empty file gives a valid empty list.
 */
#include "dialogs/text_file.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvb {
namespace {

class ReadTextLinesTest : public ::testing::Test {
protected:
    // The file closes as this returns, so the bytes are flushed before the caller reads the path.
    QString Write(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("table.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir_;
};

const QString kJapanese = QStringLiteral("名前,データ");

TEST_F(ReadTextLinesTest, Utf8ByteOrderMarkIsHonouredAndDropped) {
    const auto lines = ReadTextLines(Write("\xEF\xBB\xBF" + kJapanese.toUtf8() + "\r\nb\r\n"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QStringList{kJapanese, "b"}));
}

TEST_F(ReadTextLinesTest, Utf16ByteOrderMarkIsHonoured) {
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const auto lines = ReadTextLines(Write(toUtf16.encode(kJapanese + "\nb")));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QStringList{kJapanese, "b"}));
}

TEST_F(ReadTextLinesTest, WithoutByteOrderMarkTheSystemCodePageApplies) {
    QStringEncoder toSystem(QStringEncoder::System);
    // A lone CR ends a line too, and the LF pair leaves one empty line between b and c.
    const auto lines = ReadTextLines(Write(toSystem.encode(kJapanese + "\rb\n\nc")));
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (QStringList{kJapanese, "b", "", "c"}));
}

TEST_F(ReadTextLinesTest, LoneSurrogateInAUtf16FileStillEndsAtTheLineEnd) {
    // The length is given because a zero byte would otherwise end the string: 2 bytes of mark and
    // five 16-bit units make 12.
    const QByteArray utf16 = QByteArray(
        "\xFF\xFE"
        "a\0"
        "\x00\xD8"
        "\r\0\n\0"
        "b\0",
        12);
    const auto lines = ReadTextLines(Write(utf16));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2);
    // Only the start is compared; what stands for the surrogate is left open.
    EXPECT_TRUE(lines->at(0).startsWith(u'a'));
    EXPECT_EQ(lines->at(1), "b");
}

TEST_F(ReadTextLinesTest, EmptyFileHasNoLines) {
    const auto lines = ReadTextLines(Write(""));
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->isEmpty());
}

TEST_F(ReadTextLinesTest, MissingFileOrFolderCannotBeRead) {
    EXPECT_FALSE(ReadTextLines(dir_.filePath(QStringLiteral("missing.csv"))));
    EXPECT_FALSE(ReadTextLines(dir_.path()));
}

}  // namespace
}  // namespace qvb
