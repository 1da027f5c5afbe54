/*
 * Drives the dialog for choosing the uploader through its named child widgets and its public
 * calls, with the message boxes and the file picker replaced by fakes. The fixture records the
 * folder the picker was asked to open and supplies its answer, so no real file dialog appears. The
 * position test builds its own dialog, because it needs an owner window.
 */
#include "ota/qt_espota_dialog.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/support/fake_message_boxes.h"

namespace qvb {
namespace {

class EspotaDialogTest : public ::testing::Test {
protected:
    QLineEdit* Edit() { return dialog.findChild<QLineEdit*>("pathEdit"); }

    QTemporaryDir dir;
    test::FakeMessageBoxes boxes;
    QString pickerFolder;
    QString pickerAnswer;
    // Declared last because it is given boxes and a callback that uses the two picker strings; it
    // is built after them and destroyed before them. The callback reads pickerAnswer when called,
    // so a test can set it at any time before browsing.
    QtEspotaDialog dialog{nullptr, boxes, [this](const FilePickRequest& request) {
                              pickerFolder = request.initialFolder;
                              return pickerAnswer;
                          }};
};

TEST_F(EspotaDialogTest, LayoutTextsAndNames) {
    EXPECT_EQ(dialog.windowTitle(), "OTA書換ツールの選択");
    EXPECT_EQ(dialog.findChild<QLabel*>("prompt")->text(),
              "OTA書換ツール「espota.exe」を選択してください。");
    EXPECT_EQ(dialog.findChild<QLabel*>("downloadNote")->text(),
              "espota.exeは下記URLよりダウンロードしてください。");
    dialog.SetDownloadUrl("https://example.invalid/x");
    EXPECT_EQ(dialog.findChild<QLabel*>("downloadLink")->text(), "https://example.invalid/x");
    EXPECT_NE(Edit(), nullptr);
}

// Qt's file dialogs and drops give "/" paths; Windows users read
// C:\Tools\espota.exe, so the edit shows the platform's separators.
TEST_F(EspotaDialogTest, BrowseStartsInTheFolderOfThePathAndTakesTheChoice) {
    dialog.SetPath("/opt/esp/espota.py");
    pickerAnswer = "/usr/local/bin/espota";
    // click() runs the connected slot before it returns, so the picker's folder and the new path
    // can be checked right away.
    dialog.findChild<QToolButton*>("browseButton")->click();
    EXPECT_EQ(pickerFolder, "/opt/esp");
    const QString shown = QDir::toNativeSeparators("/usr/local/bin/espota");
    EXPECT_EQ(dialog.Path(), shown);
#ifdef Q_OS_WIN
    EXPECT_EQ(shown, "\\usr\\local\\bin\\espota");
#endif
    pickerAnswer.clear();  // cancelled
    // An empty answer must leave the earlier path in place.
    dialog.BrowseForEspota();
    EXPECT_EQ(dialog.Path(), shown);
}

TEST_F(EspotaDialogTest, DropTakesTheFirstGoodFileAndBeepsOtherwise) {
    // The upper-case extension must be accepted, while espota.exe.txt, which merely contains the
    // name, must be refused.
    const QString good = dir.filePath("espota.EXE");
    const QString bad = dir.filePath("espota.exe.txt");
    for (const QString& p : {good, bad}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // With the refused file in front, the good one behind it is not picked up: one beep, and the
    // path stays empty.
    dialog.TakeDroppedFiles({bad, good});
    EXPECT_EQ(boxes.beeps, 1);
    EXPECT_TRUE(dialog.Path().isEmpty());
    dialog.TakeDroppedFiles({good, bad});
    EXPECT_EQ(dialog.Path(), QDir::toNativeSeparators(good));
    EXPECT_EQ(boxes.beeps, 1);
}

// A child dialog would open over its owner; this one stands in the middle
// of the screen wherever the main window is.
TEST(EspotaDialogPosition, CentredOnTheScreenNotOverItsOwner) {
    // The small owner sits in the corner, so a dialog centred over it would be far from the middle
    // of the screen and miss the 8 pixel limit below.
    QWidget owner;
    owner.setGeometry(0, 0, 200, 100);
    owner.show();
    test::FakeMessageBoxes boxes;
    QtEspotaDialog dialog(&owner, boxes);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The frame added at the show moves it by its border, no more.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 8);
}

}  // namespace
}  // namespace qvb
