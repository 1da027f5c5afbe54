#include "ota/qt_write_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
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
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<D*>(modal);
        if (dialog == nullptr && modal != nullptr) {
            modal->close();  // not the expected dialog: end it so the test cannot hang
        }
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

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
const char* const kAborted =
    "\nファームウェア書き込みを中止しました。\n\nソフトを再起動し、もう一度書き込みを行ってください"
    "。";

class ShowResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ShowResultTest, ShowsTheVerdictOfTheCode) {
    const ResultCase& c = GetParam();
    QWidget mainWindow;
    bool seen = false;
    WhenModal<WriteResultDialog>([&](WriteResultDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.parentWidget(), &mainWindow);
        EXPECT_EQ(dialog.windowTitle(), "書き込み結果");
        EXPECT_EQ(dialog.ST1->text(), c.headline);
        EXPECT_EQ(dialog.ST1->palette().color(QPalette::WindowText), c.color);
        EXPECT_EQ(dialog.ST2->text(), QString::fromUtf8(c.detail));
        EXPECT_EQ(dialog.ST2->palette().color(QPalette::WindowText), QColor(Qt::black));
        dialog.Button1->click();
    });
    QtWriteUi(&mainWindow).ShowResult(c.code);
    EXPECT_TRUE(seen);
}

// 1, 4 and -1 give the same page.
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
    EXPECT_EQ(dialog.ST1->font().pixelSize(), 64);
    EXPECT_EQ(dialog.ST2->font().pixelSize(), 13);
    EXPECT_EQ(dialog.Button1->text(), "OK");
    EXPECT_TRUE(dialog.Button1->isDefault());
    for (const char* name : {"Panel1", "Button1", "Panel2", "ST1", "ST2"}) {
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
        EXPECT_EQ(dialog.ST1->text(), "NG");
        EXPECT_EQ(dialog.ST2->text(),
                  "\nespota.exeでエラーが発生しました。\n\n接続製品とソフトを再起動してください。");
        EXPECT_TRUE(dialog.STDetail->isVisible());
        EXPECT_EQ(dialog.STDetail->text(), detail.join('\n'));
        EXPECT_EQ(dialog.width(), 459);
        EXPECT_GT(dialog.height(), 186);
        EXPECT_GE(dialog.STDetail->height(),
                  dialog.STDetail->heightForWidth(dialog.STDetail->width()));
        EXPECT_FALSE(dialog.STDetail->geometry().intersects(dialog.ST2->geometry()));
        dialog.Button1->click();
    });
    QtWriteUi(&mainWindow).ShowResultWithDetail(3, detail);
    EXPECT_TRUE(seen);
}

TEST(ResultDialog, NoDetailKeepsTheSize) {
    WriteResultDialog dialog(nullptr);
    dialog.ShowDetail({});
    EXPECT_TRUE(dialog.STDetail->isHidden());
    EXPECT_EQ(dialog.size(), QSize(459, 186));
}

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
    WhenModal<AccessPointDialog>(GetParam().act);
    EXPECT_EQ(QtWriteUi(&mainWindow).ConfirmAccessPoint("ESP1", "pAsSwOrDqq"), GetParam().confirmed)
        << GetParam().how;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmAccessPointTest,
    ::testing::Values(
        AnswerCase{"OK", [](AccessPointDialog& d) { d.OKBtn->click(); }, true},
        AnswerCase{"CancelBtn", [](AccessPointDialog& d) { d.CancelBtn->click(); }, false},
        AnswerCase{"close_box", [](AccessPointDialog& d) { d.close(); }, false},
        AnswerCase{"Esc", [](AccessPointDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
                   false}),
    qvb::test::PrintedRowName());

TEST(ConfirmAccessPoint, ShowsTheAccessPointToJoin) {
    QWidget mainWindow;
    WhenModal<AccessPointDialog>([&](AccessPointDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &mainWindow);
        EXPECT_EQ(dialog.windowTitle(), "OTA経由のアップデート開始");
        EXPECT_EQ(dialog.lMessage1->text(),
                  "パソコンを以下のWi-Fiアクセスポイント\nに接続してください。");
        EXPECT_EQ(dialog.lMessage2->text(),
                  "接続完了後OKを押してください。\n書き込みが開始されます。");
        EXPECT_EQ(dialog.Memo1->toPlainText(), "SSID      : ESP1\nPassword  : pAsSwOrDqq");
        dialog.OKBtn->click();
    });
    QtWriteUi(&mainWindow).ConfirmAccessPoint("ESP1", "pAsSwOrDqq");
}

TEST(MessageDialog, HasTheLayout) {
    AccessPointDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "ダイアログ");
    EXPECT_EQ(dialog.size(), QSize(384, 214));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 1);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(dialog.OKBtn->text(), "OK");
    EXPECT_TRUE(dialog.OKBtn->isDefault());
    EXPECT_EQ(dialog.CancelBtn->text(), "キャンセル");
    EXPECT_TRUE(dialog.Memo1->isReadOnly());
    EXPECT_EQ(dialog.Memo1->palette().color(QPalette::Text), QColor(0, 0, 0x80));
    EXPECT_EQ(dialog.Memo1->height(), 54);
    for (QLabel* unused : {dialog.STMessage1, dialog.STMessage2}) {
        EXPECT_TRUE(unused->text().isEmpty());
        EXPECT_TRUE(unused->isHidden());
    }
    for (const char* name : {"OKBtn", "CancelBtn", "Panel1", "lMessage1", "lMessage2", "Memo1",
                             "STMessage1", "STMessage2"}) {
        EXPECT_NE(dialog.findChild<QWidget*>(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace qvb
