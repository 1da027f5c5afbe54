// The close with a settings file that cannot be written: the board's mode
// comes back before the save's box can open, and once the system has asked
// the program to end no box opens at all (nobody would close it, and the
// program would never end).
#include <QFile>

#include <gtest/gtest.h>

#include "tests/updater/updater_fixture.h"

namespace qvb {
namespace {

using test::UpdaterFixture;

const QString kSaveFailed = "例外エラー";
const QString kSaveFailedLine =
    "例外エラー: iniファイルの生成・更新に失敗しました。アクセス権限を確認してください。";

enum class StopAt { Never, BeforeTheClose, DuringTheRestore };

struct ReadOnlyCase {
    const char* name;
    StopAt stop;
};

class CloseWithAReadOnlySettingsFile : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(CloseWithAReadOnlySettingsFile, RestoresTheBoardFirstAndOpensNoBoxOnceStopped) {
    UpdaterFixture f;
    Updater& u = f.Make();
    u.RunStartup();
    ASSERT_EQ(f.closeRequests, 0);
    ASSERT_EQ(f.sim.Model().State().activeMode & 7, 0);  // switched to USB mode
    {
        QFile ini(f.state.iniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Option]\r\nComPort=3\r\n");
    }
    QFile::setPermissions(f.state.iniPath, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    std::optional<int> modeWhenTheBoxOpened;
    f.boxes.whileOpen = [&](const MessageBoxes::Request& request) {
        if (request.caption == kSaveFailed) {
            modeWhenTheBoxOpened = f.sim.Model().State().modeWord;
        }
    };
    if (GetParam().stop == StopAt::BeforeTheClose) {
        u.RequestStop();
    } else if (GetParam().stop == StopAt::DuringTheRestore) {
        f.host.Schedule(1, [&] { u.RequestStop(); });
    }
    f.ClearSent();
    u.Close();
    EXPECT_TRUE(u.Closed());
    EXPECT_EQ(f.SentRequests(), test::kRestoreRequests);
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);
    const QStringList log = f.logPane.Lines();
    if (GetParam().stop == StopAt::Never) {
        ASSERT_EQ(f.boxes.shown.size(), 1u);
        EXPECT_EQ(f.boxes.shown[0].caption, kSaveFailed);
        ASSERT_TRUE(modeWhenTheBoxOpened.has_value());
        EXPECT_EQ(*modeWhenTheBoxOpened, 3);  // the board was back before the box
        EXPECT_FALSE(log.contains(kSaveFailedLine));
    } else {
        EXPECT_TRUE(f.boxes.shown.empty());
        EXPECT_EQ(log.count(kSaveFailedLine), 1) << log.join('\n').toStdString();
    }
    QFile ini(f.state.iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), "[Option]\r\nComPort=3\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Stops, CloseWithAReadOnlySettingsFile,
    ::testing::Values(ReadOnlyCase{"NoStop", StopAt::Never},
                      ReadOnlyCase{"StopBeforeTheClose", StopAt::BeforeTheClose},
                      ReadOnlyCase{"StopDuringTheRestore", StopAt::DuringTheRestore}),
    [](const auto& info) { return std::string(info.param.name); });

// With the save after the restore, section "Option" still comes before the
// engine's section "ComDebug" in a file the close makes.
TEST(UpdaterClose, ANewSettingsFileHasSectionOptionBeforeComDebug) {
    UpdaterFixture f;
    Updater& u = f.Make();
    u.RunStartup();
    QFile::remove(f.state.iniPath);
    u.Close();
    EXPECT_EQ(f.sim.Model().State().modeWord, 3);
    QFile ini(f.state.iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    ASSERT_TRUE(saved.contains("[ComDebug]")) << saved.toStdString();
    EXPECT_TRUE(saved.startsWith("[Option]")) << saved.toStdString();
}

}  // namespace
}  // namespace qvb
