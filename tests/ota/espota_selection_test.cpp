/*
 * Covers choosing the uploader: SelectEspota's loop of asking and checking, the path check itself,
 * the search for the bundled uploader, and the rules for download addresses and dropped files. The
 * SelectEspota tests script the user as a queue of steps in a fake dialog and queue answers for
 * fake message boxes, then compare the stored path, the texts shown and the number of dialog runs.
 * Empty files in a temporary folder stand behind the paths, because existence and execute
 * permission decide the outcome while content plays no part. Expectations that differ by platform
 * follow kScriptUploaderAccepted or the lists the code returns.
 */
#include "ota/espota_selection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

#include "tests/support/fake_message_boxes.h"
#include "tests/support/row_name.h"

namespace qvb {
namespace {

// Plays the user: each Exec takes the next (button, typed path) pair.
class ScriptedEspotaDialog final : public EspotaDialog {
public:
    // One dialog run: ok is the button pressed. A null typed leaves the field as SetPath left it;
    // any other value replaces it, even when the run ends in a cancel.
    struct Step {
        bool ok;
        QString typed;
    };
    void SetPath(const QString& path) override {
        path_ = path;
        // Keeps each path the caller puts in the field: the stored one first, then one entry for
        // each time the field is emptied.
        shownPaths.push_back(path);
    }
    QString Path() const override { return path_; }
    void SetDownloadUrl(const QString& url) override { this->url = url; }
    bool Exec() override {
        ++execs;
        // Running out of steps fails the test and answers like a cancel, because front() on an
        // empty deque is undefined behaviour.
        if (steps.empty()) {
            ADD_FAILURE() << "the dialog was shown more often than scripted";
            return false;
        }
        // Copied, not referenced: pop_front destroys the element.
        const Step step = steps.front();
        steps.pop_front();
        // Tests for null, not empty, so that a step can also type an empty path.
        if (!step.typed.isNull()) {
            path_ = step.typed;
        }
        return step.ok;
    }

    std::deque<Step> steps;
    QStringList shownPaths;
    QString url;
    int execs = 0;

private:
    QString path_;
};

class SelectEspotaTest : public ::testing::Test {
protected:
    // Creates an empty file below dir and returns its path with native separators, the form in
    // which the stored path is compared. A folder in the name has to exist already.
    QString Touch(const QString& name, bool executable = true) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const auto readWrite = QFile::ReadOwner | QFile::WriteOwner;
        // A newly created file has no execute permission on Unix, so the bit is set explicitly
        // when a runnable uploader is wanted.
        f.setPermissions(executable ? readWrite | QFile::ExeOwner : readWrite);
        return QDir::toNativeSeparators(path);  // as the user would type it
    }
    // Passes dir as the program folder, the base against which a relative typed path is resolved.
    EspotaChoice Choice(EspotaNeed need, const QString& url = {}) const {
        return {url, dir.path(), need};
    }

    QTemporaryDir dir;
    ScriptedEspotaDialog dialog;
    test::FakeMessageBoxes boxes;
    // Differs from every path the tests type, so finding it unchanged afterwards shows that a
    // cancelled selection stored nothing.
    QString stored = "old/espota.exe";
};

TEST_F(SelectEspotaTest, UpperCaseNameIsAcceptedAsTyped) {
    const QString path = Touch("ESPOTA.EXE");
    dialog.steps = {{true, path}};
    EXPECT_TRUE(SelectEspota(dialog, boxes, stored,
                             Choice(EspotaNeed::Mandatory, "https://example.invalid/espota")));
    EXPECT_EQ(stored, path);
    EXPECT_EQ(dialog.shownPaths.first(), "old/espota.exe");
    EXPECT_EQ(dialog.url, "https://example.invalid/espota");
}

TEST_F(SelectEspotaTest, WrongNameIsRefusedFieldEmptiedAndAskedAgain) {
    const QString wrong = Touch("my-espota.exe");
    const QString right = Touch("espota.exe");
    // Three rounds: a wrong name, then a folder, then the right file. The first two each cost one
    // message box and one SetPath(""), which gives 3 runs, 2 boxes and the shown paths
    // "old/espota.exe", "", "".
    dialog.steps = {{true, wrong}, {true, dir.path()}, {true, right}};
    EXPECT_TRUE(SelectEspota(dialog, boxes, stored, Choice(EspotaNeed::Optional)));
    EXPECT_EQ(dialog.execs, 3);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text,
              "有効なファイルパスではありません。\n\n「espota.exe」を再選択してください。");
    EXPECT_TRUE(boxes.shown[0].caption.isEmpty());
    EXPECT_EQ(dialog.shownPaths.mid(1), (QStringList{"", ""}));
    EXPECT_EQ(stored, right);
}

TEST_F(SelectEspotaTest, MissingFileIsRefused) {
    // filePath only builds the name and creates nothing. The refusal brings the dialog back, so a
    // second step is needed to cancel and end the loop.
    dialog.steps = {{true, dir.filePath("espota.exe")}, {false, {}}};
    EXPECT_FALSE(SelectEspota(dialog, boxes, stored, Choice(EspotaNeed::Optional)));
    EXPECT_EQ(stored, "old/espota.exe");
}

TEST_F(SelectEspotaTest, NonExecutableUploaderIsRefusedWithItsOwnMessage) {
    if (!AcceptedEspotaNames().contains("espota")) {
        GTEST_SKIP() << "only espota.exe counts here, and an .exe runs by its name";
    }
    const QString notRunnable = Touch("espota", false);
    const QString script = Touch("espota.py", false);
    // Neither file has the execute bit. The plain "espota" is refused with the one box counted
    // below, while the script passes in the second round.
    dialog.steps = {{true, notRunnable}, {true, script}};
    EXPECT_TRUE(SelectEspota(dialog, boxes, stored, Choice(EspotaNeed::Optional)));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "選択したファイルは実行できません。\n\n実行権限を確認するか、「espota.exe」を再選択"
              "してください。");
    EXPECT_EQ(stored, script);  // a script runs through python3
}

TEST_F(SelectEspotaTest, RelativePathIsTakenFromTheProgramFolderAndStoredAbsolute) {
    const QString path = Touch("espota.exe");
    // The bare name resolves against the folder given by Choice, so "espota.exe" becomes the full
    // path Touch returned.
    dialog.steps = {{true, "espota.exe"}};
    EXPECT_TRUE(SelectEspota(dialog, boxes, stored, Choice(EspotaNeed::Optional)));
    EXPECT_EQ(stored, path);
}

TEST_F(SelectEspotaTest, PathWithALineBreakIsRefused) {
    if (!QDir(dir.path()).mkdir("a\nb")) {
        GTEST_SKIP() << "this file system takes no line break in a name";
    }
    const QString path = Touch("a\nb/espota.exe");
    // Makes sure the file exists, so that the Invalid below comes from the line break and not from
    // a missing file. The same name without the line break is Ok.
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(CheckEspotaPath(path), EspotaPathCheck::Invalid);
    EXPECT_EQ(CheckEspotaPath(Touch("espota.exe")), EspotaPathCheck::Ok);
}

TEST_F(SelectEspotaTest, FromTheMenuCancelAsksNothingAndKeepsThePath) {
    // The typed text does reach the fake's field, so the test would notice if a cancelled entry
    // were copied to stored.
    dialog.steps = {{false, "typed but cancelled"}};
    EXPECT_FALSE(SelectEspota(dialog, boxes, stored, Choice(EspotaNeed::Optional)));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(stored, "old/espota.exe");
}

TEST_F(SelectEspotaTest, AtStartUpCancelThenNoShowsTheDialogAgainThenYesGivesUp) {
    // Runs as cancel, question answered No, dialog again, cancel, question answered Yes, give up:
    // 2 dialog runs and 2 boxes. A mandatory choice asks before it ends; an optional one, as in
    // the test above, does not.
    dialog.steps = {{false, {}}, {false, {}}};
    boxes.answers = {MessageBoxes::Answer::No, MessageBoxes::Answer::Yes};
    EXPECT_FALSE(SelectEspota(dialog, boxes, stored, Choice(EspotaNeed::Mandatory)));
    EXPECT_EQ(dialog.execs, 2);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, "ファームウェア書き込みの中止");
    EXPECT_EQ(boxes.shown[0].text, "ファームウェア書き込みは完了していません。\n中止しますか。");
    EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::YesNo);
}

// On Windows the uploader is espota.exe alone; elsewhere the Python script
// (and a plain "espota") count as well.
#ifdef Q_OS_WIN
constexpr bool kScriptUploaderAccepted = false;
#else
// Used by PlatformRule and by the espota.py row of the drop table, so name list and drop rule are
// held to the same split.
constexpr bool kScriptUploaderAccepted = true;
#endif

TEST(AcceptedEspotaNames, PlatformRule) {
    const QStringList names = AcceptedEspotaNames();
    EXPECT_TRUE(names.contains("espota.exe"));
    EXPECT_EQ(names.contains("espota.py"), kScriptUploaderAccepted);
    EXPECT_EQ(names.contains("espota"), kScriptUploaderAccepted);
}

// Where the program looks for the uploader it ships with: the zip holds it
// beside the programs, the .deb in its private folder beside the one on PATH.
TEST(BundledEspotaPaths, BesideTheProgramThenThePackagesPrivateFolder) {
#ifdef Q_OS_WIN
    const QStringList expected{"C:/QVB/bin/espota.exe"};
#else
    const QStringList expected{"C:/QVB/bin/espota", "C:/QVB/libexec/qvb-updater/espota"};
#endif
    // The order of this list matters as well as its content: FindBundledEspota takes the first
    // entry that can run.
    EXPECT_EQ(BundledEspotaPaths("C:/QVB/bin"), expected);
}

class FindBundledEspotaTest : public ::testing::Test {
protected:
    // Puts an empty uploader at the given index of BundledEspotaPaths. QList::at requires a valid
    // index, so callers stay below Candidates().
    QString Place(int candidate, bool executable = true) {
        const QString path = BundledEspotaPaths(programFolder).at(candidate);
        // QFile::open creates no folders, and neither "bin" nor its neighbours exist at the start
        // of a test.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const auto readWrite = QFile::ReadOwner | QFile::WriteOwner;
        f.setPermissions(executable ? readWrite | QFile::ExeOwner : readWrite);
        return QDir::toNativeSeparators(path);
    }
    int Candidates() const { return static_cast<int>(BundledEspotaPaths(programFolder).size()); }

    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared first.
    QString programFolder = dir.filePath("bin");
};

TEST_F(FindBundledEspotaTest, NoneThereFindsNothing) {
    EXPECT_TRUE(FindBundledEspota(programFolder).isEmpty());
}

TEST_F(FindBundledEspotaTest, EachPlaceIsFoundAndTheFirstWins) {
    // Fills the places from last to first without clearing them. With two candidates, i = 1 finds
    // the second place alone, and i = 0 must find the first although the second is still filled.
    for (int i = Candidates() - 1; i >= 0; --i) {
        const QString placed = Place(i);  // before the search: arguments have no set order
        EXPECT_EQ(FindBundledEspota(programFolder), placed) << i;
    }
}

TEST_F(FindBundledEspotaTest, AFileThatCannotRunIsPassedOver) {
    Place(0, false);
    if (QFileInfo(BundledEspotaPaths(programFolder).first()).isExecutable()) {
        GTEST_SKIP() << "no execute permission here: an .exe runs by its name";
    }
    // With a single candidate there is nothing to fall back on, and the expected result is the
    // empty string.
    const QString next = Candidates() > 1 ? Place(1) : QString();
    EXPECT_EQ(FindBundledEspota(programFolder), next);
}

TEST_F(SelectEspotaTest, AMissingFileIsToldApartFromAWrongOne) {
    // Has to run before any file named espota.exe is created in dir. The folder checked next does
    // exist, so it counts as Invalid and not as Missing.
    EXPECT_EQ(CheckEspotaPath(dir.filePath("espota.exe")), EspotaPathCheck::Missing);
    EXPECT_EQ(CheckEspotaPath(dir.path()), EspotaPathCheck::Invalid);
    EXPECT_EQ(CheckEspotaPath(Touch("my-espota.exe")), EspotaPathCheck::Invalid);
}

struct UrlCase {
    const char* name;
    const char* url;
    bool opened;
};

class DownloadUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DownloadUrlTest, OnlyWebAddressesAreOpened) {
    EXPECT_EQ(IsOpenableDownloadUrl(GetParam().url), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DownloadUrlTest,
    ::testing::Values(UrlCase{"Https", "https://example.invalid/espota", true},
                      UrlCase{"HttpUpperCase", "HTTP://example.invalid/", true},
                      UrlCase{"LocalFile", "file:///usr/bin/xterm", false},
                      UrlCase{"RelativePath", "espota.exe", false},
                      UrlCase{"HostlessHttp", "http:///etc/passwd", false},
                      UrlCase{"CustomScheme", "ms-settings:network", false},
                      UrlCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// With create false the path names nothing, which tests that a good name alone does not make a
// drop acceptable.
struct DropCase {
    const char* file;
    bool create;
    bool accepted;
};

// GoogleTest prints a row through this overload. The suffix marks a row whose file is not created,
// as in "espota.exe_missing".
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.file << (c.create ? "" : "_missing");
}

class EspotaDropTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(EspotaDropTest, ExtensionRule) {
    QTemporaryDir dir;
    const QString path = dir.filePath(GetParam().file);
    if (GetParam().create) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(IsAcceptableEspotaDrop(path), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, EspotaDropTest,
                         ::testing::Values(DropCase{"espota.EXE", true, true},
                                           DropCase{"espota.exe.txt", true, false},
                                           DropCase{"espota.exe", false, false},
                                           DropCase{"espota.py", true, kScriptUploaderAccepted}),
                         qvb::test::PrintedRowName());

}  // namespace
}  // namespace qvb
