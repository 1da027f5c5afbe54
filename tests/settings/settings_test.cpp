/*
 * Checks how LoadSettings turns an ini file into a Settings value and what SaveSettings puts back.
 * Most tests write a file into a temporary folder, load it, change a field, save, and then look at
 * the bytes and at the messages caught in boxes. Settings carries facts from the load to the save:
 * a refused value stays in the file unless its field was changed, and a file that was too large is
 * not written. The last tests cover MakeIniPath, which picks the ini file's place and creates its
 * folder.
 */
#include "settings/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qvb/build_defaults.h"
#include "tests/support/fake_message_boxes.h"

namespace qvb {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Write(const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray Read() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Lists the keys in file order with duplicates kept, so comparing the list also checks the
    // order. Headers and blank lines have no equals sign and are skipped.
    QStringList WrittenKeys() {
        QStringList keys;
        for (const QByteArray& line : Read().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0) {
                keys << QString::fromUtf8(line.left(eq));
            }
        }
        return keys;
    }

    QTemporaryDir dir;
    QString path = dir.filePath("updater.ini");
    test::FakeMessageBoxes boxes;
};

TEST_F(SettingsTest, MissingFileGivesEveryDefault) {
    // No file has been written, so each value here comes from the defaults; loading a missing file
    // is a normal first start.
    const Settings s = LoadSettings(path);
    EXPECT_EQ(s.comPort, 1);
    EXPECT_EQ(s.comSpeedCode, 4);
    EXPECT_EQ(s.listenPort, 3335);
    EXPECT_EQ(s.readerPort, 10777);
    EXPECT_EQ(s.skipModeRestore, 1);
    EXPECT_EQ(s.uploadSpeed, 5);
    EXPECT_EQ(s.progAddr1, 65536);
    EXPECT_EQ(s.progAddr2, 32768);
    EXPECT_EQ(s.connectWaitMs, 15000);
    EXPECT_EQ(s.uploadWaitMs, 60000);
    EXPECT_EQ(s.boardWaitMs, 10000);
    EXPECT_EQ(s.acceptedModel, 1);
    EXPECT_EQ(s.firmwareFolderMode, 1);
    EXPECT_EQ(s.usbWaitMode, 1);
    EXPECT_EQ(s.switchToUsbMode, 1);
    EXPECT_TRUE(s.espOtaPath.isEmpty());
    EXPECT_EQ(s.otaPassword, QString::fromUtf8(build::kDefaultOtaPassword));
    EXPECT_EQ(s.apPassword, QString::fromUtf8(build::kDefaultApPassword));
}

TEST_F(SettingsTest, InvalidIntegersFallBackToTheirDefaults) {
    // "abc" and the empty value are not integers and give the defaults 1 and 10000. $7530 is
    // hexadecimal for 30000.
    Write("[Option]\nComPort=abc\nComSpeed=9\nCHK_QVB_TIME=\nProg_WAIT_TIME=$7530\n");
    const Settings s = LoadSettings(path);
    EXPECT_EQ(s.comPort, 1);
    EXPECT_EQ(s.comSpeedCode, 9);  // kept as read; the link maps it to 19200
    EXPECT_EQ(s.boardWaitMs, 10000);
    EXPECT_EQ(s.uploadWaitMs, 30000);
    // A text that is no integer gives its default silently; refused is for integers outside their
    // range.
    EXPECT_TRUE(s.refused.isEmpty());
}

// One line of the Option section, the field it loads into, and whether its value is turned down.
struct RangeCase {
    const char* name;
    const char* line;  // key=value as the file holds it
    // A pointer to member lets the single test body check a different field in each row.
    int Settings::*member;
    int expected;
    bool refused;
};

class SettingsRangeTest : public SettingsTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SettingsRangeTest, OutOfRangeGivesTheDefaultOneLineAndAnUnchangedFile) {
    const RangeCase& c = GetParam();
    const QByteArray content = QByteArray("[Option]\r\n") + c.line + "\r\n";
    Write(content);
    const Settings s = LoadSettings(path);
    EXPECT_EQ(s.*c.member, c.expected);
    // Everything before the first equals sign is the key, and the rest is the value as typed. The
    // message must quote that text, so it shows $FFFFFFFF and not -1.
    const QString key = QString::fromLatin1(c.line).section(QLatin1Char('='), 0, 0);
    const QString value = QString::fromLatin1(c.line).section(QLatin1Char('='), 1);
    if (c.refused) {
        ASSERT_EQ(s.refused.size(), 1);
        const QString text = RefusedSettingText(s.refused[0], path);
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("設定値が範囲外です: %1=%2（有効範囲").arg(key, value)))
            << text.toStdString();
        // A time names its unit; the file is named, so the user knows what to edit.
        const QString unit = key.endsWith("_TIME") ? QStringLiteral(" ms") : QString();
        // The unit fills both places of %1 and the default fills %2. For a time this gives "10000
        // ms"; for a port the unit is empty.
        EXPECT_TRUE(
            text.contains(QStringLiteral("%1）。既定値%2%1を使用します").arg(unit).arg(c.expected)))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(
            QStringLiteral("（設定ファイル: %1）。").arg(QDir::toNativeSeparators(path))))
            << text.toStdString();
    } else {
        EXPECT_TRUE(s.refused.isEmpty());
    }
    // The settings are saved unchanged, so the user's own line must survive even where the default
    // was used in its place. The comparison looks at the start only, because the save adds the
    // keys that the file lacks.
    ASSERT_TRUE(SaveSettings(path, s, 0, boxes));
    EXPECT_TRUE(Read().startsWith(content)) << Read().toStdString();
}

// The rows sit at the edges: port 65535 is accepted and 65536 refused, COM port 256 is accepted
// and 257 refused. For times, 500 and 600000 are accepted, 0 and 600001 refused. $FFFFFFFF is read
// as -1 and so is out of range as well.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRangeTest,
    ::testing::Values(
        RangeCase{"ConnectWaitMinusOne", "CONECT_WAIT_TIME=-1", &Settings::connectWaitMs, 15000,
                  true},
        RangeCase{"ProgWaitAllOnes", "Prog_WAIT_TIME=$FFFFFFFF", &Settings::uploadWaitMs, 60000,
                  true},
        RangeCase{"CheckTimeZero", "CHK_QVB_TIME=0", &Settings::boardWaitMs, 10000, true},
        RangeCase{"CheckTimeAboveTenMinutes", "CHK_QVB_TIME=600001", &Settings::boardWaitMs, 10000,
                  true},
        RangeCase{"CheckTimeShortest", "CHK_QVB_TIME=500", &Settings::boardWaitMs, 500, false},
        RangeCase{"ProgWaitLongest", "Prog_WAIT_TIME=600000", &Settings::uploadWaitMs, 600000,
                  false},
        RangeCase{"TcpPortZero", "TCPPort=0", &Settings::listenPort, 3335, true},
        RangeCase{"TcpPortAboveSixteenBits", "TCPPort=65536", &Settings::listenPort, 3335, true},
        RangeCase{"TcpPortHighest", "TCPPort=65535", &Settings::listenPort, 65535, false},
        RangeCase{"ServerPortNegative", "TCPServPort=-5", &Settings::readerPort, 10777, true},
        RangeCase{"ComPortZero", "ComPort=0", &Settings::comPort, 1, true},
        RangeCase{"ComPortAbove256", "ComPort=257", &Settings::comPort, 1, true},
        RangeCase{"ComPort256", "ComPort=256", &Settings::comPort, 256, false}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, ARefusedValueTheUserChangedIsWritten) {
    Write("[Option]\nCHK_QVB_TIME=-1\n");
    Settings s = LoadSettings(path);
    // The load put the default 10000 here. A value that differs from it is the user's choice and
    // replaces the refused -1 in the file.
    s.boardWaitMs = 7000;
    ASSERT_TRUE(SaveSettings(path, s, 0, boxes));
    EXPECT_TRUE(Read().startsWith("[Option]\nCHK_QVB_TIME=7000\n"));
}

// A text setting, its key in the file, and the title that the message shows for it.
struct LineBreakCase {
    const char* name;
    QString Settings::*member;
    const char* key;
    const char* title;  // the setting as the user knows it
};

class SettingsLineBreakTest : public SettingsTest,
                              public ::testing::WithParamInterface<LineBreakCase> {};

TEST_P(SettingsLineBreakTest, AValueWithALineBreakIsRefusedWithAMessage) {
    // A line feed and a lone carriage return must both be caught. Written as it is, the first text
    // would bring a header and a ComPort line of its own into the file.
    for (const QString& text : {QStringLiteral("/tmp/a\n[Option]\nComPort=9"),
                                QStringLiteral("/dev/ttyUSB0\rComPort=9")}) {
        SCOPED_TRACE(text.toStdString());
        // The same boxes serve both texts, so the messages of the first are cleared before the
        // second is counted.
        boxes.shown.clear();
        const QByteArray before = QByteArray("[Option]\n") + GetParam().key + "=/kept\n";
        Write(before);
        Settings s = LoadSettings(path);
        s.*GetParam().member = text;
        // The save as a whole succeeds. Only the setting with the line break is left out, and its
        // old line "=/kept" stays.
        ASSERT_TRUE(SaveSettings(path, s, 0, boxes));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(
            boxes.shown[0].text,
            QStringLiteral("設定「%1」（%2）の値に改行が含まれているため、この設定は保存しません。")
                .arg(QString::fromUtf8(GetParam().title), QString::fromLatin1(GetParam().key)));
        EXPECT_TRUE(Read().startsWith(before));
        EXPECT_FALSE(Read().contains("ComPort=9"));
        // ComPort still has its default 1, so the 9 inside the text did not turn into a setting.
        EXPECT_EQ(LoadSettings(path).comPort, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsLineBreakTest,
                         ::testing::Values(LineBreakCase{"Uploader", &Settings::espOtaPath,
                                                         "App_ESPOta", "実行ファイルの場所"},
                                           LineBreakCase{"PortName", &Settings::comPortDevice,
                                                         "ComPortName", "COMポート"}),
                         [](const ::testing::TestParamInfo<LineBreakCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SettingsTest, AFileAboveTheCapIsNeitherReadNorWritten) {
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Option]\nComPort=7\n");
        // The readable text stays at the start, so a reader that ignored the cap would find
        // ComPort=7.
        ASSERT_TRUE(f.resize(100LL * 1024 * 1024));  // 100 MiB, sparse
    }
    // Taken before the load, so that a write by either the load or the save would show as a newer
    // time.
    const QDateTime modified = QFileInfo(path).lastModified();
    const Settings s = LoadSettings(path);
    EXPECT_TRUE(s.fileTooLarge);
    EXPECT_EQ(s.comPort, 1);
    Settings changed = s;
    // Gives the save something to write. The copy still carries fileTooLarge from the load.
    changed.comPort = 3;
    EXPECT_FALSE(SaveSettings(path, changed, 0, boxes));
    EXPECT_TRUE(boxes.shown.empty());  // the start-up has told the user
    EXPECT_EQ(QFileInfo(path).size(), 100LL * 1024 * 1024);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The 19 bytes are the 9 of the header line and the 10 of the ComPort line.
    EXPECT_EQ(f.read(19), "[Option]\nComPort=7\n");
}

TEST_F(SettingsTest, WritesTheOwnedKeysInTheirFixedOrder) {
    // The file does not exist yet, so its key order is entirely that of the save.
    ASSERT_TRUE(SaveSettings(path, Settings{}, 0x0B, boxes));
    const QStringList expected = {
        "ComPort",      "ComSpeed",     "Parity",           "UseUSB",         "TCPPort",
        "fTCPServer",   "TCPServPort",  "TCPServAddr",      "fNoVerCheck",    "SPISpeed",
        "SPIMode",      "ProgMode",     "UploadSpeed",      "App_ESPOta",     "ProgAddr1",
        "ProgAddr2",    "SpiffSOffset", "CONECT_WAIT_TIME", "Prog_WAIT_TIME", "fBoot",
        "CHK_QVB_TIME", "OldDousaMode", "SelectModel",      "binPath_Mode",   "USBWait_Mode",
        "USBchange",    "ComPortName"};
    EXPECT_EQ(WrittenKeys(), expected);
    EXPECT_TRUE(Read().contains("OldDousaMode=3"));  // 0x0B & 7
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SettingsTest, KeptKeysAndForeignSectionsSurviveARun) {
    // Mixes another section, keys that the settings know and a key that they do not, with Windows
    // paths and Japanese text.
    const QByteArray foreign =
        "[ComDebug]\r\nPort=3\r\n[Option]\r\nfProgFile2=77\r\nfWrSpiffs=-5\r\n"
        "App_ESPTool=C:\\new\\tools\\esptool.exe\r\nPartitionTables=D:\\パーティション\\p.csv\r\n"
        "ProgFile1=x\r\nProgFile2=y\r\nSpiffsFile=z\r\nUnknownKey=keep me\r\n"
        "App_ESPOta=C:\\new\\tools\\espota.exe\r\n";
    Write(foreign);
    Settings s = LoadSettings(path);
    EXPECT_EQ(s.espOtaPath, "C:\\new\\tools\\espota.exe");
    // The file has no ComPort line, so this key is added, and the lines already there must keep
    // their bytes and places.
    s.comPort = 4;
    ASSERT_TRUE(SaveSettings(path, s, 3, boxes));
    const QByteArray after = Read();
    // Everything the file held before is still there byte for byte, in place.
    EXPECT_TRUE(after.startsWith(foreign.left(foreign.indexOf("App_ESPOta"))));
    EXPECT_TRUE(after.contains("App_ESPOta=C:\\new\\tools\\espota.exe\r\n"));
    EXPECT_TRUE(after.contains("ComPort=4\r\n"));
    // A second load shows that the kept values still read correctly after the save, not only that
    // their bytes are present.
    const Settings again = LoadSettings(path);
    EXPECT_EQ(again.partitionTables, QStringLiteral("D:\\パーティション\\p.csv"));
    EXPECT_EQ(again.writeSpiffs, -5);
}

TEST_F(SettingsTest, WithoutAModeTheStoredOneStays) {
    Write("[Option]\nOldDousaMode=5\n");
    // With nullopt the save leaves the stored 5 alone. The next save passes 0x0B, whose low three
    // bits give 3.
    ASSERT_TRUE(SaveSettings(path, Settings{}, std::nullopt, boxes));
    EXPECT_TRUE(Read().startsWith("[Option]\nOldDousaMode=5\n"));
    ASSERT_TRUE(SaveSettings(path, Settings{}, 0x0B, boxes));
    EXPECT_TRUE(Read().startsWith("[Option]\nOldDousaMode=3\n"));
}

TEST_F(SettingsTest, ReadOnlyFileShowsTheMessageAndStaysUnchanged) {
    const QByteArray content = "[Option]\nComPort=2\n";
    Write(content);
    // Takes away the write permission while the file stays readable, so it is the save that fails.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    Settings s;
    s.comPort = 9;
    EXPECT_FALSE(SaveSettings(path, s, 0, boxes));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "例外エラー");
    EXPECT_EQ(boxes.shown[0].text,
              "iniファイルの生成・更新に失敗しました。\n\nアクセス権限を確認してください。");
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Error);
    // The message box has no owner window.
    EXPECT_EQ(boxes.shown[0].owner, MessageBoxes::Owner::None);
    EXPECT_EQ(Read(), content);
}

TEST_F(SettingsTest, FileThatCannotBeCreatedShowsTheMessage) {
    // The save does not create missing folders; it reports the failure with one message.
    EXPECT_FALSE(SaveSettings(dir.filePath("no/such/dir/u.ini"), Settings{}, 0, boxes));
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(SettingsTest, PasswordsAreNeverWrittenBack) {
    Settings s = LoadSettings(path);
    // The changed password lives in memory only, and the saved file must contain neither it nor
    // the default access point password.
    s.otaPassword = "never-saved-secret";
    ASSERT_TRUE(SaveSettings(path, s, 0, boxes));
    EXPECT_FALSE(Read().contains("never-saved-secret"));
    EXPECT_FALSE(Read().contains(build::kDefaultApPassword));
}

TEST_F(SettingsTest, OtaHostPortIsReadButNeverWritten) {
    EXPECT_TRUE(LoadSettings(path).otaHostPort.isEmpty());
    Write("[Option]\nOtaHostPort=40123\n");
    Settings s = LoadSettings(path);
    EXPECT_EQ(s.otaHostPort, "40123");
    // The key is removed from the file after the load. If it were there after the save, it could
    // only have come from s.
    Write("[Option]\n");
    ASSERT_TRUE(SaveSettings(path, s, 0, boxes));
    EXPECT_FALSE(Read().contains("OtaHostPort"));
}

// An installed program cannot write beside itself: the per-user folder it is given serves.
TEST(MakeIniPath, FolderThatCannotBeMadeGivesWayToTheFallback) {
    QTemporaryDir dir;
    // A file under the folder's name makes creating the folder fail whatever rights the test runs
    // with.
    QFile blocker(dir.filePath("QVBVerUPTool"));  // a file where the folder would go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // None of the folders in the fallback path exist yet, so the parents have to be created along
    // with the last one.
    EXPECT_EQ(MakeIniPath(dir.filePath("qvb-updater"), dir.filePath("user/vornex/qvb-updater")),
              dir.filePath("user/vornex/qvb-updater/qvb-updater.ini"));
    EXPECT_TRUE(QDir(dir.filePath("user/vornex/qvb-updater")).exists());
}

TEST(MakeIniPath, FolderBesideTheProgramIsCreated) {
    QTemporaryDir dir;
    const QString program = dir.filePath("Updater.exe");
    // The ini file takes the program's name without its extension, so Updater.exe gives
    // Updater.ini.
    EXPECT_EQ(MakeIniPath(program), dir.filePath("QVBVerUPTool/Updater.ini"));
    EXPECT_TRUE(QDir(dir.filePath("QVBVerUPTool")).exists());
    // The folder now exists from the call before, which must not count as a failure. A program
    // name without an extension is used whole.
    EXPECT_EQ(MakeIniPath(dir.filePath("qvb-updater")),
              dir.filePath("QVBVerUPTool/qvb-updater.ini"));
}

}  // namespace
}  // namespace qvb
