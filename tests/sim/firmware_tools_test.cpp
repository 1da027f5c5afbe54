/*
 * Checks the firmware image from three sides: the copy embedded as a Qt resource, the file the
 * make tool writes, and the verdicts of the check tool. The first two are read into memory and
 * judged in this process by CheckAppImage. The check tool runs as a program of its own, so the
 * tests look at its exit code and stderr, and images reach it as temporary files.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "resources/firmware/firmware_resource.h"
#include "sim/app_image.h"
#include "sim_processes.h"

namespace qvb::sim::testing {
namespace {

TEST(EmbeddedFirmware, IsAValidImageWithTheFirmwareId) {
    QFile resource(FirmwareResourcePath());
    EXPECT_EQ(FirmwareResourcePath(), QStringLiteral(":/firmware/1050QVB00"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray image = resource.readAll();
    EXPECT_EQ(image.size(), 1616880);
    const ImageCheck check = CheckAppImage(image);
    ASSERT_TRUE(check.Ok()) << check.detail.toStdString();
    EXPECT_EQ(check.description.version, "1050QVB00");
}

TEST(MakeFirmware, WritesTheRequestedSizeAndVersion) {
    // The empty file only reserves a path in the temporary directory; the tool then writes over
    // it.
    const QString path = WriteTempFile(QStringLiteral("made.bin"), {});
    const ToolRun made =
        RunTool(QStringLiteral(QVB_MAKE_FIRMWARE),
                {QStringLiteral("-o"), path, QStringLiteral("--size"), QStringLiteral("100000"),
                 QStringLiteral("--version"), QStringLiteral("1060QVB00")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ImageCheck check = CheckAppImage(file.readAll());
    EXPECT_EQ(file.size(), 100000);
    EXPECT_EQ(check.description.version, "1060QVB00");
    // One byte more than the size accepted above: 100000 is 16 * 6250, while 100001 is not a
    // multiple of 16.
    const ToolRun odd =
        RunTool(QStringLiteral(QVB_MAKE_FIRMWARE),
                {QStringLiteral("-o"), path, QStringLiteral("--size"), QStringLiteral("100001")});
    EXPECT_EQ(odd.exitCode, 1);
}

// The build runs this checker on a supplied image before embedding it.
TEST(CheckFirmware, RefusesBrokenImagesAndOtherVersions) {
    const QString good = DefaultImagePath();
    const QStringList expect{QStringLiteral("--expect-version"), QStringLiteral("1050QVB00")};
    EXPECT_EQ(RunTool(QStringLiteral(QVB_CHECK_FIRMWARE), expect + QStringList{good}).exitCode, 0);

    QByteArray image = BuildAppImage({});
    // Flipping one bit leaves the length as it was, so the refusal has to come from the contents.
    image[1000] = static_cast<char>(image[1000] ^ 0x40);
    const QString flipped = WriteTempFile(QStringLiteral("flipped.bin"), image);
    const ToolRun broken =
        RunTool(QStringLiteral(QVB_CHECK_FIRMWARE), expect + QStringList{flipped});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("is not a valid ESP32 application image")));

    const QStringList other{QStringLiteral("--expect-version"), QStringLiteral("1050QVB01")};
    // The same file passed above, so the expected version is all that can cause this refusal.
    const ToolRun version = RunTool(QStringLiteral(QVB_CHECK_FIRMWARE), other + QStringList{good});
    EXPECT_EQ(version.exitCode, 1);
    EXPECT_TRUE(version.err.contains(
        QStringLiteral("carries version \"1050QVB00\", expected \"1050QVB01\"")));
}

}  // namespace
}  // namespace qvb::sim::testing
