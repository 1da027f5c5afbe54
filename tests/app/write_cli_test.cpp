// The terminal front end as a second instance, without the option for the
// test image, and with --version; and the instance lock it shares with the
// window.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/instance_lock.h"
#include "app/settings/settings.h"
#include "resources/firmware/firmware_info.h"

namespace qvb {
namespace {

constexpr int kAnotherInstance = 12;
constexpr int kTestFirmwareRefused = 13;

class WriteCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFile::copy(QStringLiteral(QVB_WRITE_CLI), program)); }
    // Runs the copy with arguments; its output is in out.
    int Run(const QStringList& arguments) {
        QProcess cli;
        cli.setProcessChannelMode(QProcess::MergedChannels);
        cli.start(program, arguments);
        EXPECT_TRUE(cli.waitForFinished(20000));
        out = QString::fromUtf8(cli.readAll());
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }
    QString IniPath() const { return dir.filePath("QVBVerUPTool/qvb-write-cli.ini"); }

    QTemporaryDir dir;
    QString program = dir.filePath("qvb-write-cli");
    QString out;
};

TEST_F(WriteCli, VersionNamesTheEmbeddedFirmwareAndItsHash) {
    EXPECT_EQ(Run({"--version"}), 0);
    const FirmwareInfo& info = EmbeddedFirmwareInfo();
    EXPECT_TRUE(out.contains("Firmware " + info.version)) << out.toStdString();
    EXPECT_TRUE(out.contains("SHA-256 " + info.sha256)) << out.toStdString();
    EXPECT_EQ(out.contains("試験用ファームウェア"), info.testImage);
}

TEST_F(WriteCli, TheTestImageIsNotWrittenWithoutTheOption) {
    if (!EmbeddedFirmwareInfo().testImage) {
        GTEST_SKIP() << "built with a real firmware image";
    }
    EXPECT_EQ(Run({}), kTestFirmwareRefused);
    EXPECT_TRUE(out.contains("--accept-test-firmware")) << out.toStdString();
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(WriteCli, ASecondInstanceIsToldAndEndsWithoutTouchingAnything) {
    const QString iniPath = MakeIniPath(program);
    const QByteArray settings = "[Option]\nComPortName=/dev/null\n";
    {
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
    }
    const InstanceLock first(iniPath);
    ASSERT_FALSE(first.HeldByAnother());
    EXPECT_EQ(Run({"--accept-test-firmware"}), kAnotherInstance);
    EXPECT_TRUE(out.contains(QString(InstanceLock::RefusalText()).replace('\n', ' ')))
        << out.toStdString();
    EXPECT_FALSE(out.contains("COM Port")) << out.toStdString();
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), settings);
}

TEST(InstanceLockTest, OneHolderAtATimeAndTheNextAfterIt) {
    QTemporaryDir dir;
    const QString iniPath = dir.filePath("u.ini");
    auto first = std::make_unique<InstanceLock>(iniPath);
    ASSERT_FALSE(first->HeldByAnother());
    EXPECT_TRUE(InstanceLock(iniPath).HeldByAnother());
    first.reset();
    EXPECT_FALSE(InstanceLock(iniPath).HeldByAnother());
}

TEST(InstanceLockTest, ALockLeftByAProcessThatEndedIsTakenOver) {
    QTemporaryDir dir;
    const QString lockPath = dir.filePath("updater.lock");
    // A lock file in Qt's own format, as a crashed updater leaves it: this
    // process's lock with the number of a process that has ended.
    QByteArray content;
    {
        QLockFile mine(lockPath);
        ASSERT_TRUE(mine.tryLock(0));
        QFile held(lockPath);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        content = held.readAll();
    }
    // A process that ends at once, on every platform: this test program
    // with no test to run.
    QProcess gone;
    gone.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=-*"});
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));
    content.replace(0, content.indexOf('\n'), QByteArray::number(pid));
    QFile stale(lockPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(content);
    stale.close();
    const InstanceLock taken(dir.filePath("u.ini"));
    EXPECT_FALSE(taken.HeldByAnother());
    EXPECT_TRUE(InstanceLock(dir.filePath("u.ini")).HeldByAnother());  // this run holds it now
}

}  // namespace
}  // namespace qvb
