// The uploader shipped with the program stands in for a stored one that
// cannot serve, without asking, and the settings file keeps what the user
// stored.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "tests/support/row_name.h"
#include "tests/updater/updater_fixture.h"

namespace qvb {
namespace {

using test::UpdaterFixture;

QString ProgramFolder(const UpdaterFixture& f) {
    return QFileInfo(f.state.programPath).absolutePath();
}

QString Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QDir::toNativeSeparators(path);
}

// The uploader where the program looks for its own first.
QString PlaceBundledEspota(const UpdaterFixture& f) {
    return Touch(BundledEspotaPaths(ProgramFolder(f)).first());
}

QString StoredInFile(const UpdaterFixture& f) {
    return LoadSettings(f.state.iniPath).espOtaPath;
}

QStringList BundledLines(const UpdaterFixture& f) {
    return f.logPane.Lines().filter(
        QRegularExpression(QStringLiteral("^(同梱の|設定ファイルのApp_ESPOta)")));
}

struct StoredCase {
    const char* name;
    // App_ESPOta as the file holds it; "<folder>" stands for the program's folder.
    const char* stored;
    // What the log says of it before the bundled uploader ("" when it says nothing).
    const char* told;
    // A file of the stored path's name is there (refused for its name).
    bool present = false;
};

void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.name;
}

class BundledEspotaAtStart : public ::testing::TestWithParam<StoredCase> {};

TEST_P(BundledEspotaAtStart, IsTakenWithItsLogLinesAndTheFileKeepsTheStoredPath) {
    const StoredCase& c = GetParam();
    UpdaterFixture f;
    const QString folder = ProgramFolder(f);
    const QString bundled = PlaceBundledEspota(f);
    const QString stored = QString::fromUtf8(c.stored).replace("<folder>", folder);
    if (c.present) {
        Touch(stored);
    }
    f.state.settings.espOtaPath = stored;
    Updater& u = f.Make();
    u.RunStartup();

    EXPECT_EQ(f.espotaDialog.execs, 0);
    EXPECT_TRUE(f.boxes.shown.empty());
    EXPECT_EQ(f.closeRequests, 0);
    EXPECT_EQ(f.writeOffered, true);
    EXPECT_EQ(f.state.settings.espOtaPath, bundled);  // what the write runs
    EXPECT_EQ(f.shownEspota, bundled);
    QStringList lines;
    if (*c.told != '\0') {
        lines << QStringLiteral("設定ファイルのApp_ESPOta「%1」%2。")
                     .arg(QDir::toNativeSeparators(QDir(folder).absoluteFilePath(stored)),
                          QString::fromUtf8(c.told));
    }
    lines << QStringLiteral("同梱の%1を使用します（%2）。").arg(EspotaDisplayName(), bundled);
    EXPECT_EQ(BundledLines(f), lines);

    u.Close();
    EXPECT_EQ(StoredInFile(f), stored);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, BundledEspotaAtStart,
    ::testing::Values(StoredCase{"Empty", "", ""},
                      StoredCase{"FolderMoved", "<folder>/moved/espota.exe", "が見つかりません"},
                      StoredCase{"RelativeAndGone", "old/espota.exe", "が見つかりません"},
                      StoredCase{"AnotherProgram", "<folder>/tools/my-espota.exe",
                                 "は使用できません", true}),
    test::PrintedRowName());

// A stored uploader that works is used as before, whatever stands beside the
// program.
TEST(BundledEspota, AWorkingStoredUploaderWinsOverTheBundledOne) {
    UpdaterFixture f;
    const QString stored = Touch(ProgramFolder(f) + "/tools/espota.exe");
    PlaceBundledEspota(f);
    f.state.settings.espOtaPath = stored;
    f.Make().RunStartup();
    EXPECT_EQ(f.state.settings.espOtaPath, stored);
    EXPECT_TRUE(BundledLines(f).isEmpty());
}

// The program copied on its own: the question comes as it always did.
TEST(BundledEspota, WithoutOneTheStartAsksForTheUploader) {
    UpdaterFixture f;
    ASSERT_TRUE(QFile::remove(f.espotaPath));  // on Windows the one beside the program
    const QString stored = QDir::toNativeSeparators(ProgramFolder(f) + "/moved/espota.exe");
    f.state.settings.espOtaPath = stored;
    const QString chosen = Touch(ProgramFolder(f) + "/tools/espota.exe");
    f.espotaDialog.ok = true;
    f.espotaDialog.answer = chosen;
    f.Make().RunStartup();
    EXPECT_EQ(f.espotaDialog.execs, 1);
    EXPECT_EQ(f.espotaDialog.path, stored);  // the field as the dialog was opened
    EXPECT_EQ(f.state.settings.espOtaPath, chosen);
    EXPECT_TRUE(BundledLines(f).isEmpty());
    EXPECT_EQ(f.closeRequests, 0);
}

// "実行ファイル再設定" offers the uploader in use, the bundled one also where
// nothing is set yet; cancelling changes nothing.
TEST(BundledEspota, TheMenuDialogShowsTheBundledUploader) {
    UpdaterFixture f;
    const QString bundled = PlaceBundledEspota(f);
    f.state.settings.espOtaPath.clear();
    Updater& u = f.Make();
    u.ReselectEspota();  // before the start-up has looked
    EXPECT_EQ(f.espotaDialog.path, bundled);
    EXPECT_TRUE(f.state.settings.espOtaPath.isEmpty());

    u.RunStartup();
    f.espotaDialog.path.clear();
    u.ReselectEspota();
    EXPECT_EQ(f.espotaDialog.execs, 2);
    EXPECT_EQ(f.espotaDialog.path, bundled);
    EXPECT_EQ(f.state.settings.espOtaPath, bundled);
    EXPECT_EQ(f.shownEspota, bundled);
    u.Close();
    EXPECT_EQ(StoredInFile(f), "");
}

// How the user may set the uploader during a run that took the bundled one.
enum class UserSets { OtherFromMenu, BundledFromMenu, OtherInSettingsDialog };

void PrintTo(UserSets how, std::ostream* out) {
    *out << (how == UserSets::OtherFromMenu     ? "OtherFromMenu"
             : how == UserSets::BundledFromMenu ? "BundledFromMenu"
                                                : "OtherInSettingsDialog");
}

class UserChoiceAfterFallback : public ::testing::TestWithParam<UserSets> {};

TEST_P(UserChoiceAfterFallback, IsWhatTheFileKeeps) {
    UpdaterFixture f;
    const QString bundled = PlaceBundledEspota(f);
    const QString other = Touch(ProgramFolder(f) + "/tools/espota.exe");
    f.state.settings.espOtaPath = ProgramFolder(f) + "/moved/espota.exe";
    Updater& u = f.Make();
    u.RunStartup();
    ASSERT_EQ(f.state.settings.espOtaPath, bundled);
    QString expected = other;
    switch (GetParam()) {
        case UserSets::OtherFromMenu:
            f.espotaDialog.ok = true;
            f.espotaDialog.answer = other;
            u.ReselectEspota();
            break;
        case UserSets::BundledFromMenu:
            f.espotaDialog.ok = true;  // OK on the path the dialog showed
            u.ReselectEspota();
            expected = bundled;
            break;
        case UserSets::OtherInSettingsDialog:
            f.state.settings.espOtaPath = other;
            break;
    }
    EXPECT_EQ(f.state.settings.espOtaPath, expected);
    u.Close();
    EXPECT_EQ(StoredInFile(f), expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, UserChoiceAfterFallback,
                         ::testing::Values(UserSets::OtherFromMenu, UserSets::BundledFromMenu,
                                           UserSets::OtherInSettingsDialog),
                         test::PrintedRowName());

}  // namespace
}  // namespace qvb
