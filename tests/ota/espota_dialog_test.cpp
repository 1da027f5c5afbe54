/*
 * Checks the espota path dialog through its named child widgets, with message boxes and file
 * picker replaced by fakes. The picker lambda records the folder it is asked to start in and
 * returns what the test left in pickerAnswer, so a test sets the answer first, triggers the
 * button, then reads Path().
 */
#include "ota/espota_dialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/support/fake_message_boxes.h"

namespace qvb {
namespace {

class InputDlgTest : public ::testing::Test {
protected:
    QLineEdit* Edit() { return dialog.findChild<QLineEdit*>("EF1"); }

    QTemporaryDir dir;
    test::FakeMessageBoxes boxes;
    QString pickerFolder;
    QString pickerAnswer;
    // The lambda reads and writes pickerFolder and pickerAnswer and the dialog holds on to boxes,
    // so all three are declared before it: members are built in order and destroyed in reverse.
    TInputDlg1 dialog{nullptr, boxes, [this](const FilePickRequest& request) {
                          pickerFolder = request.initialFolder;
                          return pickerAnswer;
                      }};
};

TEST_F(InputDlgTest, LayoutTextsAndNames) {
    EXPECT_EQ(dialog.windowTitle(), "OTA書換ツールの選択");
    EXPECT_EQ(dialog.findChild<QLabel*>("ST1")->text(),
              "OTA書換ツール「espota.exe」を選択してください。");
    EXPECT_EQ(dialog.findChild<QLabel*>("ST2")->text(),
              "espota.exeは下記URLよりダウンロードしてください。");
    dialog.SetDownloadUrl("https://example.invalid/x");
    EXPECT_EQ(dialog.findChild<QLabel*>("URL")->text(), "https://example.invalid/x");
    EXPECT_NE(Edit(), nullptr);
}

TEST_F(InputDlgTest, BrowseStartsInTheFolderOfThePathAndTakesTheChoice) {
    dialog.SetPath("/opt/esp/espota.py");
    pickerAnswer = "/usr/local/bin/espota";
    dialog.findChild<QToolButton*>("SB1")->click();
    EXPECT_EQ(pickerFolder, "/opt/esp");
    EXPECT_EQ(dialog.Path(), "/usr/local/bin/espota");
    pickerAnswer.clear();  // cancelled
    dialog.SpeedButton1Click();
    EXPECT_EQ(dialog.Path(), "/usr/local/bin/espota");
}

TEST_F(InputDlgTest, DropTakesTheFirstGoodFileAndBeepsOtherwise) {
    const QString good = dir.filePath("espota.EXE");
    const QString bad = dir.filePath("espota.exe.txt");
    for (const QString& p : {good, bad}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The first entry of a drop decides: the good file behind the bad one is not taken, and one
    // beep is all that happens.
    dialog.FileDrop1Drop({bad, good});
    EXPECT_EQ(boxes.beeps, 1);
    EXPECT_TRUE(dialog.Path().isEmpty());
    dialog.FileDrop1Drop({good, bad});
    EXPECT_EQ(dialog.Path(), good);
    EXPECT_EQ(boxes.beeps, 1);
}

}  // namespace
}  // namespace qvb
