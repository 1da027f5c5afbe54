/*
 * Checks the result dialog and the access point dialog of a firmware write, both through QtWriteUi
 * and as objects of their own. The QtWriteUi calls return only when their dialog has ended, so a
 * test first queues its checks with WhenModal and then makes the call. The queued code runs inside
 * the dialog's event loop and has to end the dialog itself, usually by clicking a button. The
 * layout tests build a dialog directly and read it without showing it.
 */
#include "ota/qt_write_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ota/access_point_dialog.h"
#include "ota/write_result_dialog.h"
#include "tests/support/row_name.h"

namespace qvb {
namespace {

// Runs act on the modal dialog of type D once it is up, then returns.
template <typename D>
void WhenModal(const std::function<void(D&)>& act) {
    // A zero timer fires on the next turn of the event loop, which is the one the modal dialog
    // runs, so this must be called before the blocking call. The function is captured by copy: the
    // reference may name a temporary that is gone by the time the timer fires.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<D*>(modal);
        if (dialog == nullptr && modal != nullptr) {
            modal->close();  // not the expected dialog: end it so the test cannot hang
        }
        // Leaves only this callback, not the test that queued it; the test goes on after its
        // blocking call returns.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// The code is a plain int so that rows can also hold values for which WriteResult has no name.
struct ResultCase {
    int code;
    const char* headline;
    QColor color;
    const char* detail;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << "code_" << c.code;
}

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
// Shared by code 1 and by the codes without a name, which must all give the same page.
const char* const kAborted =
    "\nファームウェア書き込みを中止しました。\n\nソフトを再起動し、もう一度書き込みを行ってください"
    "。";

class ShowResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ShowResultTest, ShowsTheVerdictOfTheCode) {
    const ResultCase& c = GetParam();
    QWidget mainWindow;
    bool seen = false;
    // Capturing by reference works because the callback runs while ShowResult below is still
    // waiting in this scope.
    WhenModal<WriteResultDialog>([&](WriteResultDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.parentWidget(), &mainWindow);
        // QtWriteUi gives the dialog this title; a dialog built directly is titled "Res", as the
        // layout test expects.
        EXPECT_EQ(dialog.windowTitle(), "書き込み結果");
        EXPECT_EQ(dialog.headline->text(), c.headline);
        EXPECT_EQ(dialog.headline->palette().color(QPalette::WindowText), c.color);
        EXPECT_EQ(dialog.detail->text(), QString::fromUtf8(c.detail));
        EXPECT_EQ(dialog.detail->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Ends the modal loop. Without it ShowResult would not return.
        dialog.okButton->click();
    });
    QtWriteUi(&mainWindow).ShowResult(static_cast<WriteResult>(c.code));
    // If the callback never reached the dialog, none of its expectations ran; this keeps the test
    // from passing unchecked.
    EXPECT_TRUE(seen);
}

// 1 and the values without a name (4, -1) give the same page.
INSTANTIATE_TEST_SUITE_P(
    Codes, ShowResultTest,
    ::testing::Values(
        ResultCase{0, "OK", kBlue, "\nファームウェア書き込みが正常に完了しました。"},
        ResultCase{1, "NG", kRed, kAborted},
        ResultCase{2, "NG", kRed,
                   "\nタイムアウトしました。\n\n接続を確認し、もう一度書き込みを行ってください。"},
        ResultCase{
            3, "NG", kRed,
            "\nespota.exeでエラーが発生しました。\n\n接続製品とソフトを再起動してください。"},
        ResultCase{4, "NG", kRed, kAborted}, ResultCase{-1, "NG", kRed, kAborted}),
    qvb::test::PrintedRowName());

TEST(ResultDialog, HasTheLayout) {
    WriteResultDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Res");
    EXPECT_EQ(dialog.size(), QSize(459, 186));
    EXPECT_EQ(dialog.headline->font().pixelSize(), 64);
    EXPECT_EQ(dialog.detail->font().pixelSize(), 13);
    EXPECT_EQ(dialog.okButton->text(), "OK");
    EXPECT_TRUE(dialog.okButton->isDefault());
    // findChild searches all descendants by object name, so a widget may move to another panel but
    // must keep its name.
    for (const char* name : {"buttonPanel", "okButton", "textPanel", "headline", "detail"}) {
        EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
    }
}

// The cause and remedy of a failure stand under the page, which stays as it was.
TEST(ResultDialog, DetailLinesGoUnderTheUnchangedPage) {
    QWidget mainWindow;
    const QStringList detail{
        "原因: I/FボードがPCに接続できませんでした。PCのファイアウォールが"
        "espotaへの受信接続を遮断しています。",
        "対処: PCのファイアウォールでespotaの受信接続、またはTCPポート40123の"
        "受信を許可してください。"};
    bool seen = false;
    WhenModal<WriteResultDialog>([&](WriteResultDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.headline->text(), "NG");
        // The same text as the row for code 3 above: extra lines must not change the page.
        EXPECT_EQ(dialog.detail->text(),
                  "\nespota.exeでエラーが発生しました。\n\n接続製品とソフトを再起動してください。");
        EXPECT_TRUE(dialog.causeAndRemedy->isVisible());
        EXPECT_EQ(dialog.causeAndRemedy->text(), detail.join('\n'));
        EXPECT_EQ(dialog.width(), 459);
        // The dialog grows in height only; 186 is its height without extra lines.
        EXPECT_GT(dialog.height(), 186);
        // The label must be tall enough for its text as wrapped at its actual width, or the end of
        // the remedy would be cut off.
        EXPECT_GE(dialog.causeAndRemedy->height(),
                  dialog.causeAndRemedy->heightForWidth(dialog.causeAndRemedy->width()));
        EXPECT_FALSE(dialog.causeAndRemedyArea->geometry().intersects(dialog.detail->geometry()));
        dialog.okButton->click();
    });
    QtWriteUi(&mainWindow).ShowResultWithDetail(WriteResult::ToolError, detail);
    EXPECT_TRUE(seen);
}

TEST(ResultDialog, NoDetailKeepsTheSize) {
    WriteResultDialog dialog(nullptr);
    dialog.ShowDetail({});
    // isHidden() asks about the widget itself. The dialog is never shown here, so isVisible()
    // would be false whatever ShowDetail did.
    EXPECT_TRUE(dialog.causeAndRemedyArea->isHidden());
    EXPECT_EQ(dialog.size(), QSize(459, 186));
}

// One way to end the dialog, and whether it counts as consent to start writing.
struct AnswerCase {
    const char* how;
    std::function<void(AccessPointDialog&)> act;
    bool confirmed;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.how;
}

class ConfirmAccessPointTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ConfirmAccessPointTest, OnlyOkConfirms) {
    QWidget mainWindow;
    // Queued first, because ConfirmAccessPoint blocks until the row's action has ended the dialog.
    WhenModal<AccessPointDialog>(GetParam().act);
    EXPECT_EQ(QtWriteUi(&mainWindow).ConfirmAccessPoint("ESP1", "pAsSwOrDqq"), GetParam().confirmed)
        << GetParam().how;
}

// Closing the window and pressing Esc must count as Cancel, so that a write starts only on an
// explicit OK.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmAccessPointTest,
    ::testing::Values(
        AnswerCase{"OK", [](AccessPointDialog& d) { d.okButton->click(); }, true},
        AnswerCase{"Cancel", [](AccessPointDialog& d) { d.cancelButton->click(); }, false},
        AnswerCase{"close_box", [](AccessPointDialog& d) { d.close(); }, false},
        AnswerCase{"Esc", [](AccessPointDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
                   false}),
    qvb::test::PrintedRowName());

TEST(ConfirmAccessPoint, ShowsTheAccessPointToJoin) {
    QWidget mainWindow;
    WhenModal<AccessPointDialog>([&](AccessPointDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &mainWindow);
        EXPECT_EQ(dialog.windowTitle(), "OTA経由のアップデート開始");
        EXPECT_EQ(dialog.joinText->text(),
                  "パソコンを以下のWi-Fiアクセスポイント\nに接続してください。");
        EXPECT_EQ(dialog.continueText->text(),
                  "接続完了後OKを押してください。\n書き込みが開始されます。");
        // The labels are padded to ten characters, so the two colons stand in one column in a
        // fixed-width font.
        EXPECT_EQ(dialog.accessPointLines->toPlainText(),
                  "SSID      : ESP1\nPassword  : pAsSwOrDqq");
        dialog.okButton->click();
    });
    QtWriteUi(&mainWindow).ConfirmAccessPoint("ESP1", "pAsSwOrDqq");
}

TEST(AccessPointDialog, HasTheLayout) {
    AccessPointDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "ダイアログ");
    EXPECT_EQ(dialog.size(), QSize(384, 214));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The sum of the horizontal and vertical offsets may be 1, which allows for rounding when a
    // size is halved.
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 1);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(dialog.okButton->text(), "OK");
    EXPECT_TRUE(dialog.okButton->isDefault());
    EXPECT_EQ(dialog.cancelButton->text(), "キャンセル");
    EXPECT_TRUE(dialog.accessPointLines->isReadOnly());
    EXPECT_EQ(dialog.accessPointLines->palette().color(QPalette::Text), QColor(0, 0, 0x80));
    EXPECT_EQ(dialog.accessPointLines->height(), 54);
    // These two labels carry no text and stay hidden, yet they must exist under their names, as
    // the loop below checks.
    for (QLabel* unused : {dialog.joinNote, dialog.continueNote}) {
        EXPECT_TRUE(unused->text().isEmpty());
        EXPECT_TRUE(unused->isHidden());
    }
    for (const char* name : {"okButton", "cancelButton", "messagePanel", "joinText", "continueText",
                             "accessPointLines", "joinNote", "continueNote"}) {
        EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace qvb
