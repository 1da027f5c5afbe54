// The terminal front end as a second instance, without the option for the
// test image, with --help, --version and arguments it refuses, without its
// settings or its port; and the instance lock it shares with the window.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "resources/firmware/firmware_info.h"
#include "settings/settings.h"
#include "updater/instance_lock.h"

namespace qvb {
namespace {

constexpr int kAnotherInstance = 12;
constexpr int kTestFirmwareRefused = 13;
constexpr int kNoStoredPort = 14;
constexpr int kCommandLineRefused = 15;

class WriteCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFile::copy(QStringLiteral(QVB_WRITE_CLI), program)); }
    // Runs the copy with arguments; its output is in out.
    // Runs the copy with arguments; its standard output is in out, its
    // standard error in err, and both in order in out when merged.
    int Run(const QStringList& arguments,
            QProcess::ProcessChannelMode channels = QProcess::MergedChannels) {
        QProcess cli;
        cli.setProcessChannelMode(channels);
        cli.setProcessEnvironment(environment);
        cli.start(program, arguments);
        EXPECT_TRUE(cli.waitForFinished(20000));
        out = QString::fromUtf8(cli.readAllStandardOutput());
        err = QString::fromUtf8(cli.readAllStandardError());
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }
    QString IniPath() const { return dir.filePath("QVBVerUPTool/qvb-write-cli.ini"); }
    void WriteIni(const QByteArray& settings) {
        QDir().mkpath(QFileInfo(IniPath()).path());
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
    }

    QTemporaryDir dir;
    QString program = dir.filePath("qvb-write-cli");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString out;
    QString err;
};

struct EarlyEnd {
    const char* name;
    QStringList arguments;
    int status;
    const char* says;  // on standard output for status 0, else on standard error
};

class WriteCliEarlyEnd : public WriteCli, public ::testing::WithParamInterface<EarlyEnd> {};

// Asked for help or given a word it does not know, the program ends at once:
// it makes no settings folder, so it opened no settings and no port.
TEST_P(WriteCliEarlyEnd, EndsWithItsStatusAndTouchesNothing) {
    const EarlyEnd& c = GetParam();
    EXPECT_EQ(Run(c.arguments, QProcess::SeparateChannels), c.status);
    const QString& told = c.status == 0 ? out : err;
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.says))) << told.toStdString();
    EXPECT_FALSE(out.contains("COM Port")) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("QVBVerUPTool")));
}

INSTANTIATE_TEST_SUITE_P(Arguments, WriteCliEarlyEnd,
                         ::testing::Values(EarlyEnd{"Help", {"--help"}, 0, "--usb-mode-retry"},
                                           EarlyEnd{"ShortHelpBeforeTheTestImageOption",
                                                    {"-h", "--accept-test-firmware"},
                                                    0,
                                                    "qvb-write-cli.ini"},
                                           EarlyEnd{"HelpWithAnUnknownOption",
                                                    {"--help", "--accept-test-firmware", "--bogus"},
                                                    kCommandLineRefused,
                                                    "--bogus"},
                                           EarlyEnd{"ValueAfterASwitch",
                                                    {"--accept-test-firmware=no"},
                                                    kCommandLineRefused,
                                                    "--accept-test-firmware=no"},
                                           EarlyEnd{"StrayArgument",
                                                    {"--accept-test-firmware", "COM3"},
                                                    kCommandLineRefused,
                                                    "COM3"},
                                           // Qt's application object takes these
                                           // out of argv before the program reads it.
                                           EarlyEnd{"QmlDebuggerOption",
                                                    {"-qmljsdebugger=port:3768,block"},
                                                    kCommandLineRefused,
                                                    "-qmljsdebugger=port:3768,block"},
                                           EarlyEnd{"QmlDebuggerOptionWithItsValueApart",
                                                    {"--qmljsdebugger", "port:3768", "--help"},
                                                    kCommandLineRefused,
                                                    "--qmljsdebugger"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window program answers --help and refuses an unknown option before
// it needs a display, so both work from a terminal without one. A word that
// is no option (a file dropped on the program) does not stop it.
TEST(WindowProgramCommandLine, AnsweredWithoutADisplayAndWithoutASettingsFolder) {
    QTemporaryDir dir;
    const QString program = dir.filePath("qvb-updater");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QVB_UPDATER), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    for (const Case& c :
         {Case{{"--help"}, 0, "qvb-updater.ini", ""}, Case{{"--version"}, 0, "SHA-256 ", ""},
          Case{{"--bogus"}, 2, "", "--bogus"}, Case{{"UOf.bin", "--version"}, 0, "SHA-256 ", ""},
          Case{{"UOf.bin", "--bogus"}, 2, "", "--bogus"},
          Case{{"-qmljsdebugger=port:3768,block"}, 2, "", "-qmljsdebugger=port:3768,block"},
          Case{{"-platform", "offscreen"}, 2, "", "-platform"}}) {
        QProcess window;
        window.setProcessEnvironment(environment);
        window.start(program, c.arguments);
        ASSERT_TRUE(window.waitForFinished(20000));
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.exitCode(), c.status) << c.arguments.join(' ').toStdString();
        const QString out = QString::fromUtf8(window.readAllStandardOutput());
        const QString err = QString::fromUtf8(window.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("QVBVerUPTool")));
}

TEST_F(WriteCli, WithoutASettingsFileItSaysSoAndOpensNoPort) {
    EXPECT_EQ(Run({"--accept-test-firmware"}, QProcess::SeparateChannels), kNoStoredPort);
    EXPECT_TRUE(err.contains(QDir::toNativeSeparators(IniPath()))) << err.toStdString();
    // Its file is not the window's, and the port line is written as on this system.
    EXPECT_TRUE(err.contains("設定ファイルはqvb-write-cli.iniです")) << err.toStdString();
#ifdef Q_OS_WIN
    EXPECT_TRUE(err.contains("ComPort=3")) << err.toStdString();
#else
    EXPECT_TRUE(err.contains("ComPortName=/dev/ttyUSB0")) << err.toStdString();
#endif
    EXPECT_FALSE(out.contains("COM Port")) << out.toStdString();
}

// Another serial port may be any device: the run does not fall back to the
// first one listed when the reader's port is gone.
TEST_F(WriteCli, APortMissingFromTheListIsNotReplacedByAnother) {
    const QString other = dir.filePath("ttyOther");
    {
        QFile device(other);
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    }
    environment.insert("QVB_EXTRA_PORTS", other);
    WriteIni("[Option]\nComPortName=/dev/qvb-reader-unplugged\n");
    EXPECT_EQ(Run({"--accept-test-firmware"}, QProcess::SeparateChannels), kNoStoredPort);
    EXPECT_TRUE(err.contains("/dev/qvb-reader-unplugged")) << err.toStdString();
    EXPECT_FALSE(out.contains("COM Port")) << out.toStdString();
    EXPECT_EQ(QFileInfo(other).size(), 0);
}

TEST_F(WriteCli, VersionNamesTheToolAndTheEmbeddedFirmwareItsProjectAndHash) {
    EXPECT_EQ(Run({"--version"}), 0);
    const FirmwareInfo& info = EmbeddedFirmwareInfo();
    EXPECT_TRUE(out.contains(QStringLiteral(QVB_PROJECT_VERSION))) << out.toStdString();
    EXPECT_TRUE(out.contains("Project " + info.projectName)) << out.toStdString();
    EXPECT_TRUE(out.contains("Firmware " + info.version)) << out.toStdString();
    EXPECT_TRUE(out.contains("SHA-256 " + info.sha256)) << out.toStdString();
    EXPECT_EQ(out.contains(kTestImageTag), info.testImage);
}

TEST_F(WriteCli, TheTestImageIsNotWrittenWithoutTheOption) {
    if (!EmbeddedFirmwareInfo().testImage) {
        GTEST_SKIP() << "built with a real firmware image";
    }
    EXPECT_EQ(Run({}, QProcess::SeparateChannels), kTestFirmwareRefused);
    EXPECT_TRUE(err.contains("--accept-test-firmware")) << err.toStdString();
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
    // The refusal names the lock file and this process, which holds it.
    const InstanceLock second(iniPath);
    ASSERT_TRUE(second.HeldByAnother());
    EXPECT_TRUE(out.contains(QString(second.RefusalText()).replace('\n', ' ')))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QDir::toNativeSeparators(QFileInfo(iniPath).path()) +
                             QDir::separator() + "updater.lock"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("COM Port")) << out.toStdString();
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), settings);
}

// An installed program's folder may not take a settings folder (here a file
// stands where it would go): both programs then keep their settings in the
// per-user folder. The per-user folder is moved by XDG_CONFIG_HOME, which only
// the Linux build reads.
class ProgramFolderWithoutSettingsFolder : public WriteCli {
protected:
    void SetUp() override {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "the per-user folder of a Windows build cannot be moved for a test";
#endif
        WriteCli::SetUp();
        QFile blocker(dir.filePath("QVBVerUPTool"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("user"));
    }
    QString UserIniPath(const QString& programName) const {
        return dir.filePath("user/vornex/" + programName + "/" + programName + ".ini");
    }
};

TEST_F(ProgramFolderWithoutSettingsFolder, HeadlessProgramReadsThePerUserSettings) {
    const QString ini = UserIniPath("qvb-write-cli");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Option]\nComPortName=/dev/qvb-reader-in-user-folder\n");
    file.close();
    EXPECT_EQ(Run({"--accept-test-firmware"}, QProcess::SeparateChannels), kNoStoredPort);
    EXPECT_TRUE(err.contains("/dev/qvb-reader-in-user-folder")) << err.toStdString();
}

TEST_F(ProgramFolderWithoutSettingsFolder, HeadlessProgramNamesThePerUserFileWhenThereIsNone) {
    EXPECT_EQ(Run({"--accept-test-firmware"}, QProcess::SeparateChannels), kNoStoredPort);
    EXPECT_TRUE(err.contains(QDir::toNativeSeparators(UserIniPath("qvb-write-cli"))))
        << err.toStdString();
}

TEST_F(ProgramFolderWithoutSettingsFolder, WindowKeepsItsSettingsInThePerUserFolder) {
    const QString window = dir.filePath("qvb-updater");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QVB_UPDATER), window));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(window, {});
    ASSERT_TRUE(program.waitForStarted());
    // The window makes its settings folder as it starts; its first log line
    // goes to the session log kept beside the settings file.
    const QDir userFolder(QFileInfo(UserIniPath("qvb-updater")).path());
    QElapsedTimer clock;
    clock.start();
    while (userFolder.entryList(QDir::Files).isEmpty() && clock.elapsed() < 20000) {
        program.waitForFinished(50);
    }
    program.kill();
    program.waitForFinished();
    EXPECT_FALSE(userFolder.entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("QVBVerUPTool")).isFile());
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
