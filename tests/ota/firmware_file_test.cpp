/*
 * Exercises saving the firmware image for one write and clearing it away again, on real files in a
 * temporary folder. WriteImage::Save puts the image into a fresh "UOf-" folder below the given
 * one, Path() names the copy, and Remove() or the destructor takes file and folder away. After a
 * failed Save, Path() is empty and Failure() tells where and why. The tests start from the
 * fixture's image file and mostly judge by what is left in the folder afterwards, including at the
 * fixed path older versions used. Cases that the platform or user cannot produce are skipped.
 */
#include "ota/firmware_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "tests/ota/folder_probe.h"

namespace qvb {
namespace {

// Asked at run time, so the branches for both systems are compiled everywhere.
bool IsWindows() {
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

class FirmwareFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test starts without the
    // image.
    void SetUp() override { ASSERT_TRUE(WriteFile(image, "image bytes")); }
    // True only when write took every byte. It creates no folders, so callers make them first.
    static bool WriteFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one in comparisons.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    // Hidden and system entries are listed too, since on Unix a broken link shows up only with
    // QDir::System. A folder that does not exist gives an empty list.
    QStringList FolderEntries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString image = dir.filePath("image.bin");   // stands for the embedded resource
    // Just a name so far: unless a test creates the folder, Save has to. It is declared before
    // oldPath, which is built from it.
    QString folder = dir.filePath("firmware");   // the settings folder, say
    QString oldPath = FirmwareFilePath(folder);  // where older versions wrote it
};

// Each write has a folder of its own, new, that only this user may enter,
// with exactly the image in it as "UOf.bin"; it goes with the write.
TEST_F(FirmwareFileTest, EachWriteSavesTheImageInANewPrivateFolderThatGoesWithIt) {
    WriteImage first;
    WriteImage second;
    ASSERT_TRUE(first.Save(image, folder));
    ASSERT_TRUE(second.Save(image, folder));
    // Taken now because Path() is empty after Remove(). Nothing queries this object before then,
    // so its exists() below cannot answer from QFileInfo's cache.
    const QFileInfo firstFolder(QFileInfo(first.Path()).path());
    EXPECT_NE(first.Path(), second.Path());
    for (const WriteImage* write : {&first, &second}) {
        const QFileInfo saved(write->Path());
        EXPECT_EQ(saved.fileName(), "UOf.bin");
        EXPECT_EQ(QFileInfo(saved.path()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        // The anchors demand exactly six letters or digits after the dash: "UOf-Ab12cd" fits,
        // "UOf-other-name" does not.
        EXPECT_TRUE(
            QRegularExpression("^UOf-[A-Za-z0-9]{6}$").match(saved.dir().dirName()).hasMatch())
            << saved.dir().dirName().toStdString();
        EXPECT_EQ(ReadFile(write->Path()), "image bytes");
        EXPECT_EQ(
            QDir(saved.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"UOf.bin"});
        EXPECT_TRUE(FirmwareFileMatches(write->Path(), image));
        if (!IsWindows()) {
            // Qt's User flags describe the current user and would repeat the owner bits, so they
            // are masked out. What remains must be 0700 exactly; a single group or other bit fails
            // the comparison.
            EXPECT_EQ(QFileInfo(saved.path()).permissions() &
                          ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    first.Remove();
    EXPECT_FALSE(firstFolder.exists());
    EXPECT_TRUE(first.Path().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(second.Path()));
    {
        // Never calls Remove(): the end of the scope has to clear its folder, which the empty
        // listing at the end of the test confirms.
        WriteImage third;
        ASSERT_TRUE(third.Save(image, folder));
    }
    second.Remove();
    EXPECT_EQ(FolderEntries(), QStringList());
}

// Whatever lies at the path older versions used is never the image of a
// write: a file or link there goes (as a link; what it points to stays), a
// folder is left alone.
struct PlantedCase {
    // plant returns false when the object cannot be made on this system, which skips the row.
    // leftBeside lists what may remain in the folder once the write is removed.
    const char* name;
    std::function<bool(const QString& at, const QString& victim)> plant;
    QStringList leftBeside;
};

class PlantedAtOldPathTest : public FirmwareFileTest,
                             public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedAtOldPathTest, IsNotUsed) {
    const QString victim = dir.filePath("victim.bin");
    ASSERT_TRUE(WriteFile(victim, "a foreign image"));
    // The old path lies inside this folder, so it has to exist before anything can be planted
    // there.
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!GetParam().plant(oldPath, victim)) {
        GTEST_SKIP() << "cannot plant that here";
    }
    WriteImage write;
    ASSERT_TRUE(write.Save(image, folder));
    EXPECT_NE(write.Path(), oldPath);
    EXPECT_EQ(ReadFile(write.Path()), "image bytes");
    // The victim keeps its bytes in every row; in the Link row this shows that Save neither wrote
    // nor deleted through the link.
    EXPECT_EQ(ReadFile(victim), "a foreign image");
    write.Remove();
    EXPECT_EQ(FolderEntries(), GetParam().leftBeside);
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedAtOldPathTest,
    ::testing::Values(PlantedCase{"File",
                                  [](const QString& at, const QString&) {
                                      QFile file(at);
                                      return file.open(QIODevice::WriteOnly) &&
                                             file.write("foreign") > 0;
                                  },
                                  {}},
                      PlantedCase{"Link",
                                  [](const QString& at, const QString& victim) {
                                      // Both must hold: a link that the system does not report as
                                      // one would not test the rule, so the row is skipped
                                      // instead.
                                      return QFile::link(victim, at) && QFileInfo(at).isSymLink();
                                  },
                                  {}},
                      PlantedCase{
                          "Folder",
                          [](const QString& at, const QString&) { return QDir().mkpath(at); },
                          {"UOf.bin"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A write folder that a killed run left goes at a later write once it is old
// enough that no running write can own it; a link with its name goes as a
// link. Younger ones and other names stay.
TEST_F(FirmwareFileTest, OldLeftoverWriteFoldersGoAndNothingIsFollowed) {
    // Has the form of a write folder, "UOf-" and six letters or digits, as does "UOf-Link01"
    // below. "UOf-other-name" lacks that form and has to survive.
    const QString leftover = folder + "/UOf-Ab12cd";
    ASSERT_TRUE(QDir().mkpath(leftover));
    ASSERT_TRUE(WriteFile(leftover + "/UOf.bin", "left"));
    const QString victims = dir.filePath("victims");
    ASSERT_TRUE(QDir().mkpath(victims));
    ASSERT_TRUE(WriteFile(victims + "/keep.txt", "keep me"));
    // The link is attempted on each system, but failing to make it is accepted on Windows.
    ASSERT_TRUE(QFile::link(victims, folder + "/UOf-Link01") || IsWindows());
    ASSERT_TRUE(QDir().mkpath(folder + "/UOf-other-name"));
    {
        // Saves with the default time: the leftover was made a moment ago and is too young to go.
        WriteImage soon;
        ASSERT_TRUE(soon.Save(image, folder));
    }
    EXPECT_TRUE(QFileInfo::exists(leftover + "/UOf.bin"));
    // Moves the clock instead of ageing the files: seen from this time, the leftover is at least
    // 60 s past the age limit.
    const QDateTime later = QDateTime::currentDateTime().addSecs(kLeftoverImageFolderAgeSecs + 60);
    {
        WriteImage afterAnHour;
        ASSERT_TRUE(afterAnHour.Save(image, folder, later));
        QStringList left = FolderEntries();
        // The running write's own folder has an unpredictable name, so it is taken out of the list
        // before the comparison. Leftover and link must both be gone by then.
        left.removeOne(QFileInfo(afterAnHour.Path()).dir().dirName());
        EXPECT_EQ(left, QStringList{"UOf-other-name"});
    }
    EXPECT_EQ(ReadFile(victims + "/keep.txt"), "keep me");
}

// What cannot be saved says where and why, and leaves nothing behind.
struct SaveFailureCase {
    const char* name;
    // Makes the failure under folder; false when it cannot be made here.
    std::function<bool(const QString& folder)> arrange;
};

class SaveFailureTest : public FirmwareFileTest,
                        public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, NamesTheFolderAndTheSystemsReason) {
    if (!GetParam().arrange(folder)) {
        GTEST_SKIP() << "this user may write to any folder";
    }
    WriteImage write;
    EXPECT_FALSE(write.Save(image, folder));
    // Undoes the ReadOnlyFolder row's change before the folder is listed and the temporary folder
    // cleaned up.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(write.Path().isEmpty());
    // When no write folder can be made, path and folder both name the target folder. When the
    // image cannot be copied, path names the "UOf.bin" file instead, as
    // AnUnreadableImageLeavesNoFolder checks.
    EXPECT_EQ(write.Failure().path, QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(write.Failure().folder, QFileInfo(folder).absoluteFilePath());
    EXPECT_FALSE(write.Failure().reason.isEmpty());
    EXPECT_EQ(QDir(folder).entryList({"UOf*"}, QDir::AllEntries), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaveFailureTest,
    ::testing::Values(SaveFailureCase{"FileWhereTheFolderGoes",
                                      [](const QString& folder) {
                                          QFile planted(folder);
                                          // A plain file with the folder's name keeps the folder
                                          // from being created.
                                          return planted.open(QIODevice::WriteOnly);
                                      }},
                      SaveFailureCase{"ReadOnlyFolder",
                                      [](const QString& folder) {
                                          QDir().mkpath(folder);
                                          QFile::setPermissions(folder, QFileDevice::ReadOwner |
                                                                            QFileDevice::ExeOwner);
                                          // Tries a real write, because a user such as root can
                                          // write despite the permission bits. The row is then
                                          // skipped.
                                          return !test::CanCreateFileIn(folder);
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareFileTest, AnUnreadableImageLeavesNoFolder) {
    WriteImage write;
    // The source file was never created, so the write folder can be made and the failure comes
    // only with the copy. The empty listing below shows that this folder is taken back.
    EXPECT_FALSE(write.Save(dir.filePath("missing.bin"), folder));
    EXPECT_TRUE(write.Failure().path.endsWith("/UOf.bin"));
    EXPECT_FALSE(write.Failure().reason.isEmpty());
    EXPECT_EQ(FolderEntries(), QStringList());
}

// On Windows the held file cannot be replaced, written or deleted while the
// uploader may still read it; readers still open it.
TEST_F(FirmwareFileTest, AHeldImageCannotBeReplacedOnWindows) {
    if (!IsWindows()) {
        GTEST_SKIP() << "on Linux the folder's access (0700) keeps others out";
    }
    WriteImage write;
    ASSERT_TRUE(write.Save(image, folder));
    const QString foreign = dir.filePath("foreign.bin");
    ASSERT_TRUE(WriteFile(foreign, "foreign"));
    EXPECT_FALSE(QFile::rename(foreign, write.Path()));
    EXPECT_FALSE(QFile::remove(write.Path()));
    QFile writer(write.Path());
    EXPECT_FALSE(writer.open(QIODevice::ReadWrite));
    EXPECT_EQ(ReadFile(write.Path()), "image bytes");
    // Remove() gets rid of the very file that QFile::remove could not delete above, so the hold
    // has to end with it.
    write.Remove();
    EXPECT_EQ(FolderEntries(), QStringList());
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
        // The old path merely serves as a place for the file here; FirmwareFileMatches compares
        // whatever path it is given.
        ASSERT_TRUE(WriteFile(oldPath, GetParam().fileBytes));
    }
    EXPECT_EQ(FirmwareFileMatches(oldPath, image), GetParam().matches);
}

// "image bytez" has the same 11 bytes in length as the image, so comparing sizes would not be
// enough; "image byte" has 10. A file that does not exist is a mismatch.
INSTANTIATE_TEST_SUITE_P(Files, FirmwareFileMatchTest,
                         ::testing::Values(MatchCase{"TheImage", "image bytes", true},
                                           MatchCase{"OneByteChanged", "image bytez", false},
                                           MatchCase{"Shortened", "image byte", false},
                                           MatchCase{"Missing", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvb
