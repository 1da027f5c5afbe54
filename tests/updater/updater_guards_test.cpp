// The updater's guard rails: the test image is never written unasked, bad
// settings are refused and told, and the uploader path is made safe.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/row_name.h"
#include "tests/updater/updater_fixture.h"

namespace qvb {
namespace {

using test::UpdaterFixture;

// A row of the table: the first three values set up the run, the last two say what it must do.
// `asked` is whether the confirmation is the first box shown, `written` whether any request went
// to the board.
struct TestImageCase {
    const char* name;
    bool testFirmware;
    bool accepted;
    MessageBoxes::Answer answer;
    bool asked;
    bool written;
};

// The rows tell four ways apart: a real image, and the test image declined, confirmed, or accepted
// beforehand.
class TestImageConfirmation : public ::testing::TestWithParam<TestImageCase> {};

TEST_P(TestImageConfirmation, AWriteOfTheTestImageIsConfirmedOrNotStarted) {
    const TestImageCase& c = GetParam();
    UpdaterFixture f;
    Updater& u = f.Make();
    // These flags go in after Make() because Make() is what creates f.ui; before it the pointer is
    // null.
    f.ui->testFirmware = c.testFirmware;
    f.ui->testFirmwareAccepted = c.accepted;
    u.RunStartup();
    ASSERT_EQ(f.closeRequests, 0);
    // The start-up has already talked to the board. Without this, SentRequests() would be
    // non-empty even when the write was declined.
    f.ClearSent();
    f.boxes.answers = {c.answer};
    u.StartWrite();
    // The emptiness check comes first because two of the rows expect no box, and there shown[0]
    // would not exist.
    const bool asked = !f.boxes.shown.empty() && f.boxes.shown[0].caption == "試験用ファームウェア";
    EXPECT_EQ(asked, c.asked);
    if (asked) {
        EXPECT_EQ(f.boxes.shown[0].buttons, MessageBoxes::Buttons::YesNo);
        EXPECT_TRUE(f.boxes.shown[0].text.contains("試験用ファームウェアを書き込みますか。"));
    }
    // Requests sent after the clear are the sign that the write started: a declined write must not
    // send even one.
    EXPECT_EQ(!f.SentRequests().isEmpty(), c.written);
    // Expected in one row only, TestImageDeclined: the test image is in use and nothing was
    // written. In the other three rows the line must be absent.
    EXPECT_EQ(f.logPane.Lines().contains("NG: 試験用ファームウェアの書き込みを取りやめました"),
              c.testFirmware && !c.written);
    // Holds for every row: a declined write must leave the window as usable as a finished one.
    EXPECT_TRUE(f.enabled);
}

// The two rows that expect no question carry the answer No, so a write there cannot be owed to a
// scripted Yes. TestImageDeclined and TestImageConfirmed differ only in the answer, which alone
// decides between written and not written.
INSTANTIATE_TEST_SUITE_P(Table, TestImageConfirmation,
                         ::testing::Values(TestImageCase{"RealImageAsksNothing", false, false,
                                                         MessageBoxes::Answer::No, false, true},
                                           TestImageCase{"TestImageDeclined", true, false,
                                                         MessageBoxes::Answer::No, true, false},
                                           TestImageCase{"TestImageConfirmed", true, false,
                                                         MessageBoxes::Answer::Yes, true, true},
                                           TestImageCase{"TestImageAcceptedByTheSetUp", true, true,
                                                         MessageBoxes::Answer::No, false, true}),
                         [](const ::testing::TestParamInfo<TestImageCase>& info) {
                             return std::string(info.param.name);
                         });

// `romVersion` is what the simulated board reports, and it decides whether the start-up's checks
// pass.
struct StartupWriteCase {
    const char* name;
    QByteArray romVersion;
    bool offeredAtTheEnd;
};

class WriteDuringTheStartup : public ::testing::TestWithParam<StartupWriteCase> {};

// The connection enables the window before the version, model and target
// reads; Ctrl+S pressed right then starts nothing, and the write is offered
// only after every check has passed.
TEST_P(WriteDuringTheStartup, StartsNothingAndIsOfferedOnlyAfterTheChecks) {
    sim::Scenario scenario;
    scenario.romVersion = GetParam().romVersion;
    UpdaterFixture f(scenario);
    Updater& u = f.Make();
    // Stays empty if the updater has not yet reported any state for the write command when the
    // window is enabled. The comparison below demands an explicit false, so "never told" fails
    // too.
    std::optional<bool> offeredWhenEnabled;
    bool pressed = false;
    f.onEnabled = [&](bool on) {
        if (on && !pressed) {
            // Latched before StartWrite(), so if that call enabled the window again the hook would
            // not press a second time.
            pressed = true;
            offeredWhenEnabled = f.writeOffered;
            u.StartWrite();
        }
    };
    u.RunStartup();
    // Without a press the check for no questions would hold for the wrong reason.
    ASSERT_TRUE(pressed);
    EXPECT_EQ(offeredWhenEnabled, std::optional<bool>(false));
    EXPECT_TRUE(f.writeUi.questions.empty());  // no write got as far as the access point
    EXPECT_EQ(f.writeOffered, std::optional<bool>(GetParam().offeredAtTheEnd));
}

INSTANTIATE_TEST_SUITE_P(Startups, WriteDuringTheStartup,
                         ::testing::Values(StartupWriteCase{"ChecksPass", "1040QVB00", true},
                                           StartupWriteCase{"RomRefused", "2050QVB00", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Make() builds the updater but RunStartup() is not called, so no engine has been made when the
// tick arrives.
TEST(UpdaterGuards, ReceiveTickWithoutAnEngineDoesNothing) {
    UpdaterFixture f;
    Updater& u = f.Make();
    u.ReceiveTick();
    EXPECT_TRUE(f.logPane.Lines().isEmpty());
}

// A second write asked for while one runs (its waits pump events) is refused.
TEST(UpdaterGuards, AWriteAskedForDuringAWriteIsRefused) {
    UpdaterFixture f;
    Updater& u = f.Make();
    u.RunStartup();
    int nested = 0;
    // Installed after the start-up, so only the write's own disabling of the window counts. The
    // first disable asks for the nested write; the counter keeps later disables from asking again
    // and recursing.
    f.onEnabled = [&](bool on) {
        if (!on && nested++ == 0) {
            u.StartWrite();
        }
    };
    f.writeUi.confirm = false;  // the first write ends at the access point's question
    u.StartWrite();
    // One question is the first write's. A nested write that was let through would have asked its
    // own and made it two.
    EXPECT_EQ(f.writeUi.questions.size(), 1u);
}

TEST(UpdaterGuards, RefusedSettingsAreLoggedOneLineEachAtTheStart) {
    UpdaterFixture f;
    // Each entry holds the key, the refused text, the default used instead, the lowest and highest
    // allowed values and the unit. The first one is logged as -1 against 500 to 600000 ms with
    // 10000 ms used; the second has no unit, so its line shows bare numbers.
    f.state.settings.refused = {{"CHK_QVB_TIME", "-1", 10000, 500, 600000, "ms"},
                                {"TCPPort", "0", 3335, 1, 65535, ""}};
    f.Make().RunStartup();
    const QStringList lines = f.logPane.Lines();
    EXPECT_EQ(lines.filter("設定値が範囲外です").size(), 2);
    // The log names the file with the platform's separators, so the expected text has to be
    // converted as well.
    const QString file = QDir::toNativeSeparators(f.state.iniPath);
    EXPECT_TRUE(
        lines.contains("設定値が範囲外です: CHK_QVB_TIME=-1（有効範囲500～600000 ms）。"
                       "既定値10000 msを使用します（設定ファイル: " +
                       file + "）。"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(
        lines.contains("設定値が範囲外です: TCPPort=0（有効範囲1～65535）。"
                       "既定値3335を使用します（設定ファイル: " +
                       file + "）。"));
    EXPECT_EQ(f.closeRequests, 0);
}

TEST(UpdaterGuards, ASettingsFileTooLargeToReadIsToldAtTheStart) {
    UpdaterFixture f;
    f.state.settings.fileTooLarge = true;
    f.Make().RunStartup();
    ASSERT_FALSE(f.boxes.shown.empty());
    EXPECT_TRUE(f.boxes.shown[0].text.startsWith("ファイルが大きすぎるため読み込みませんでした"));
    EXPECT_TRUE(f.boxes.shown[0].text.contains(QDir::toNativeSeparators(f.state.iniPath)));
    // Only the unit is checked, not the number before it, so a different size limit does not break
    // this test.
    EXPECT_TRUE(f.boxes.shown[0].text.contains("MB）")) << f.boxes.shown[0].text.toStdString();
    EXPECT_TRUE(f.boxes.shown[0].text.endsWith("既定の設定で起動します。"));
    EXPECT_EQ(f.closeRequests, 0);  // the run goes on with the defaults
}

TEST(UpdaterGuards, ARelativeUploaderPathIsTakenFromTheProgramFolder) {
    UpdaterFixture f;
    f.state.settings.espOtaPath = "espota.exe";
    // The current folder holds no uploader; the program's folder does.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back right after the start-up,
    // before any check.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    f.Make().RunStartup();
    QDir::setCurrent(before);
    EXPECT_TRUE(f.boxes.shown.empty());  // no selection was needed
    EXPECT_EQ(f.closeRequests, 0);
    // The resolved path replaces the relative one in the settings, in the platform's spelling.
    EXPECT_EQ(f.state.settings.espOtaPath, f.espotaPath);
    EXPECT_TRUE(QFileInfo(f.state.settings.espOtaPath).isAbsolute());
}

// Ways a stored uploader stops being runnable between two runs.
enum class Broken { ExecutePermissionCleared, FileGone };

// googletest finds this overload through the enum's namespace and prints the name instead of a
// bare number.
void PrintTo(Broken broken, std::ostream* out) {
    *out << (broken == Broken::FileGone ? "FileGone" : "ExecutePermissionCleared");
}

class StoredUploaderBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(StoredUploaderBroken, OpensTheSelection) {
    UpdaterFixture f;
    if (GetParam() == Broken::FileGone) {
        ASSERT_TRUE(QFile::remove(f.espotaPath));
    } else {
        QFile::setPermissions(f.espotaPath, QFile::ReadOwner | QFile::WriteOwner);
        // Where the system judges by the file name, clearing the permission changes nothing and
        // the case cannot be set up, so it is skipped instead of failing.
        if (QFileInfo(f.espotaPath).isExecutable()) {
            GTEST_SKIP() << "no execute permission here: an .exe runs by its name";
        }
    }
    f.espotaDialog.ok = false;
    f.boxes.answers = {MessageBoxes::Answer::Yes};  // "中止しますか" -> yes
    f.Make().RunStartup();
    // The selection was offered, cancelled and given up.
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].caption, "ファームウェア書き込みの中止");
    // Giving up the selection asks for the close exactly once.
    EXPECT_EQ(f.closeRequests, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, StoredUploaderBroken,
                         ::testing::Values(Broken::ExecutePermissionCleared, Broken::FileGone),
                         test::PrintedRowName());

}  // namespace
}  // namespace qvb
