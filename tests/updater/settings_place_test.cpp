#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ota/firmware_file.h"
#include "updater/program_start.h"

namespace qvb {
namespace {

// A program folder of its own, and on Linux a per-user folder of its own too
// (the roaming folder follows XDG_CONFIG_HOME there).
class SettingsPlace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programFolder_.isValid() && userFolder_.isValid());
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", userFolder_.path().toLocal8Bit());
    }
    void TearDown() override {
        QDir(PerUserFolder()).removeRecursively();
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    }
    // Named for this test, so a Windows run's real roaming folder gains
    // nothing another program uses.
    QString Program() const { return programFolder_.filePath("qvb-settings-place-test.exe"); }
    QString PerUserFolder() const {
        return RoamingAppDataFolder() + QStringLiteral("/vornex/qvb-settings-place-test");
    }
    void MarkInstalled() {
        QFile marker(programFolder_.filePath(QLatin1String(kInstalledMarkerName)));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }

    QTemporaryDir programFolder_;
    QTemporaryDir userFolder_;
    QByteArray savedConfigHome_;
};

TEST_F(SettingsPlace, ProgramUnpackedFromTheZipKeepsItsSettingsBesideItself) {
    const QString beside = programFolder_.filePath("QVBVerUPTool/qvb-settings-place-test.ini");
    EXPECT_EQ(SettingsPathShownFor(Program()), beside);
    EXPECT_FALSE(QDir(programFolder_.filePath("QVBVerUPTool")).exists());
    EXPECT_EQ(SettingsPathFor(Program()), beside);
    EXPECT_TRUE(QDir(programFolder_.filePath("QVBVerUPTool")).exists());
    EXPECT_FALSE(QDir(PerUserFolder()).exists());
}

// Even where the installed folder can be written (an administrator, Wine), an
// update or uninstall replaces it: the user's files live elsewhere.
TEST_F(SettingsPlace, InstalledProgramKeepsItsSettingsInThePerUserFolder) {
    MarkInstalled();
    const QString perUser = PerUserFolder() + QStringLiteral("/qvb-settings-place-test.ini");
    EXPECT_EQ(SettingsPathShownFor(Program()), perUser);
    EXPECT_FALSE(QDir(PerUserFolder()).exists()) << "--help creates nothing";
    EXPECT_EQ(SettingsPathFor(Program()), perUser);
    EXPECT_TRUE(QDir(PerUserFolder()).exists());
    EXPECT_FALSE(QDir(programFolder_.filePath("QVBVerUPTool")).exists());
}

}  // namespace
}  // namespace qvb
