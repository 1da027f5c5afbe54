// On Linux what the program creates for its settings, history and logs is
// its owner's only; what was there before keeps its access.
#include "core/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvb {
namespace {

// The nine owner, group and other bits. QFile::permissions also reports bits for the current user,
// which would upset an exact comparison, so Bits masks them out.
constexpr auto kAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions Bits(const QString& path) {
    return QFile::permissions(path) & kAll;
}

class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (QSysInfo::kernelType() != QStringLiteral("linux")) {
            GTEST_SKIP() << "on Windows the folder's access list is inherited";
        }
    }
    QTemporaryDir dir;
};

TEST_F(PrivateFiles, ANewFolderAndFileAreTheOwnersOnly) {
    // Neither part of this path exists yet, so the parent folder has to be created as well.
    const QString folder = dir.filePath("QVBVerUPTool/logs");
    ASSERT_TRUE(MakePrivateFolder(folder));
    EXPECT_EQ(Bits(folder),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(folder + "/run.log");
    // NewOnly fails if the file is already there, so the bits checked next are those given at
    // creation.
    ASSERT_TRUE(OpenPrivateFile(file, QIODevice::WriteOnly | QIODevice::NewOnly));
    EXPECT_EQ(Bits(file.fileName()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(PrivateFiles, WhatExistsKeepsItsAccess) {
    const QString folder = dir.filePath("shared");
    // The umask may take bits away from kAll. The real bits are therefore read back and used as
    // the reference.
    ASSERT_TRUE(QDir().mkdir(folder, kAll));
    const QFileDevice::Permissions folderBits = Bits(folder);
    ASSERT_TRUE(MakePrivateFolder(folder));
    EXPECT_EQ(Bits(folder), folderBits);
    QFile file(folder + "/history.csv");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QFileDevice::Permissions fileBits = Bits(file.fileName());
    // The file was made with an ordinary open, so opening it again must not narrow it to the
    // owner.
    ASSERT_TRUE(OpenPrivateFile(file, QIODevice::ReadWrite));
    EXPECT_EQ(Bits(file.fileName()), fileBits);
}

TEST_F(PrivateFiles, AFileInTheFoldersPlaceFails) {
    // A plain file occupies the name, so the folder cannot be made and the call has to report
    // that.
    QFile blocker(dir.filePath("logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(MakePrivateFolder(blocker.fileName()));
}

}  // namespace
}  // namespace qvb
