// UOf.bin is made new from the image every time and checked against it
// before the uploader gets it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ota/firmware_file.h"

namespace qvb {
namespace {

class FirmwareFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WriteFile(image, "image bytes")); }
    static bool WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
    QString image = dir.filePath("image.bin");  // stands for the embedded resource
    QString folder = dir.filePath("firmware");
    QString target = FirmwareFilePath(folder);
};

// A link planted at the path is removed, and the file it pointed to keeps
// its bytes.
TEST_F(FirmwareFileTest, ALinkAtThePathIsReplacedAndItsTargetLeftAlone) {
    const QString victim = dir.filePath("victim.txt");
    ASSERT_TRUE(WriteFile(victim, "keep me"));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!QFile::link(victim, target) || !QFileInfo(target).isSymLink()) {
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_EQ(ExtractFirmware(image, folder), target);
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(ReadFile(target), "image bytes");
}

TEST_F(FirmwareFileTest, ALeftoverOfAnEarlierRunIsReplaced) {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteFile(target, "a longer leftover of an earlier run"));
    EXPECT_EQ(ExtractFirmware(image, folder), target);
    EXPECT_EQ(ReadFile(target), "image bytes");
}

TEST_F(FirmwareFileTest, AFolderInTheWayFailsWithoutAFile) {
    ASSERT_TRUE(QDir().mkpath(target));
    EXPECT_TRUE(ExtractFirmware(image, folder).isEmpty());
}

struct MatchCase {
    const char* name;
    QByteArray fileBytes;  // empty: no file
    bool matches;
};

class FirmwareFileMatchTest : public FirmwareFileTest,
                              public ::testing::WithParamInterface<MatchCase> {};

TEST_P(FirmwareFileMatchTest, OnlyTheImageItselfMatches) {
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!GetParam().fileBytes.isEmpty()) {
        ASSERT_TRUE(WriteFile(target, GetParam().fileBytes));
    }
    EXPECT_EQ(FirmwareFileMatches(target, image), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Files, FirmwareFileMatchTest,
                         ::testing::Values(MatchCase{"TheImage", "image bytes", true},
                                           MatchCase{"OneByteChanged", "image bytez", false},
                                           MatchCase{"Shortened", "image byte", false},
                                           MatchCase{"Missing", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvb
