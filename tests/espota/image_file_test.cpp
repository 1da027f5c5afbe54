/*
 * Checks which files ReadImage accepts and what it says about those it refuses. The tests write
 * real files into a temporary directory that goes away with the fixture, then look at the returned
 * variant: the bytes on success, an ImageRefusal otherwise. Sizes are taken right at
 * kAppPartitionBytes and one byte past it.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "espota/image_file.h"

namespace qvb::espota {
namespace {

class ImageFileTest : public ::testing::Test {
protected:
    // The local QFile closes on return, which flushes the bytes before ReadImage opens the path.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // An empty result means the image was accepted, so looking for a saying in it fails as well.
    QString Refusal(const QString& path, ImageKind kind = ImageKind::Application) {
        const auto read = ReadImage(path, kind);
        const auto* refusal = std::get_if<ImageRefusal>(&read);
        return refusal ? refusal->why : QString();
    }
    QTemporaryDir dir_;
};

TEST_F(ImageFileTest, ReadsAnImageThatFitsThePartition) {
    // Exactly the partition's size must still pass; the next test refuses one byte more.
    const QByteArray bytes(static_cast<int>(kAppPartitionBytes), '\xE9');
    const auto read = ReadImage(Write(QStringLiteral("full.bin"), bytes), ImageKind::Application);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(read));
    EXPECT_EQ(std::get<QByteArray>(read), bytes);
}

TEST_F(ImageFileTest, RefusesWhatCannotBeSentWithOneLine) {
    const QString tooLarge = Write(QStringLiteral("large.bin"),
                                   QByteArray(static_cast<int>(kAppPartitionBytes) + 1, 'x'));
    for (const auto& [path, saying] :
         {std::pair{dir_.filePath(QStringLiteral("missing.bin")), QStringLiteral("not found")},
          std::pair{Write(QStringLiteral("empty.bin"), {}), QStringLiteral("is empty")},
          std::pair{dir_.path(), QStringLiteral("is not a file")},
          std::pair{tooLarge, QStringLiteral("larger than the board's update partition")}}) {
        const QString why = Refusal(path);
        EXPECT_TRUE(why.contains(saying)) << why.toStdString();
        // Both spellings of the path will do; they differ only on Windows, where the separators
        // are converted.
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(path)) || why.contains(path))
            << why.toStdString();
        EXPECT_FALSE(why.contains(QLatin1Char('\n'))) << why.toStdString();
    }
}

// The update partition bounds application images only.
TEST_F(ImageFileTest, AFilesystemImageIsNotBoundByTheAppPartition) {
    // The same size as the application image refused above, so the kind alone makes the
    // difference.
    const QString large =
        Write(QStringLiteral("fs.bin"), QByteArray(static_cast<int>(kAppPartitionBytes) + 1, 'x'));
    EXPECT_TRUE(Refusal(large, ImageKind::Filesystem).isEmpty());
}

}  // namespace
}  // namespace qvb::espota
