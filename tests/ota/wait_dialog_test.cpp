/*
 * Makes a wait dialog through its factory, sends it the calls a firmware write makes and reads the
 * outcome from the widgets of its window. The plain setters are checked straight after the call.
 * Upload percent and status reach the widgets on a later redraw, so those tests run the event loop
 * until the value arrives before they compare. The last part covers lifetime: the user cannot
 * close the window, the program can, and the owner may be destroyed before the dialog.
 */
#include "ota/qt_wait_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace qvb {
namespace {

const QString kDots = QStringLiteral("・・　");

class WaitDialogTest : public ::testing::Test {
protected:
    // The reference is good while the dialog lives; a test that destroys the dialog keeps a
    // QPointer instead.
    WaitWindow& Window() { return *wait_->Widget(); }

    // What the firmware write does before it runs the uploader.
    void PrepareForUpload() {
        wait_->SetButtonVisible(false);
        wait_->SetProgressVisible(false);
        wait_->SetCaption(QStringLiteral("しばらくお待ちください"));
        wait_->SetStepText(QStringLiteral("------- WiFi OTA Mode ----------"));
        wait_->ShowWritingCaption();
        wait_->Show();
    }

    // Members are destroyed in reverse order, so the dialog goes before the owner that is its
    // window's parent.
    QWidget owner_;
    std::unique_ptr<WaitDialog> factoryMade_ = QtWaitDialogFactory(&owner_).Create();
    // Does not own the dialog and dangles once factoryMade_ is reset. The cast holds as long as
    // the factory creates a QtWaitDialog.
    QtWaitDialog* wait_ = static_cast<QtWaitDialog*>(factoryMade_.get());
};

TEST_F(WaitDialogTest, StartsWithTheLayout) {
    EXPECT_EQ(Window().windowTitle(), "変換実行中");
    EXPECT_EQ(Window().size(), QSize(333, 125));
    EXPECT_EQ(Window().parentWidget(), &owner_);
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The offsets of both axes are added: (1, 0) passes as a rounding difference, (1, 1) gives 2
    // and fails.
    EXPECT_LE((Window().frameGeometry().center() - centre).manhattanLength(), 1);
    EXPECT_EQ(Window().stepText->geometry(), QRect(11, 23, 313, 25));
    EXPECT_EQ(Window().cancelButton->text(), "&Cancel");
    EXPECT_EQ(Window().writingCaption->text(), "書き込み中");
    EXPECT_EQ(Window().writingCaption->font().pixelSize(), 40);
    EXPECT_EQ(Window().activityDots->font().pixelSize(), 20);
    // Before Show() isVisible() is false for every child, so isHidden() is what tells that a label
    // itself was hidden.
    EXPECT_TRUE(Window().writingCaption->isHidden());
    EXPECT_TRUE(Window().activityDots->isHidden());
    for (const char* name : {"panel", "stepText", "writingCaption", "activityDots", "cancelButton",
                             "progressFrame", "progressBar"}) {
        EXPECT_NE(Window().findChild<QWidget*>(name), nullptr) << name;
    }
}

TEST_F(WaitDialogTest, ShowsTheUploadStep) {
    PrepareForUpload();
    wait_->SetActivityDots(kDots);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().windowTitle(), "しばらくお待ちください");
    EXPECT_EQ(Window().stepText->text(), "------- WiFi OTA Mode ----------");
    EXPECT_FALSE(Window().cancelButton->isVisible());
    EXPECT_FALSE(Window().progressFrame->isVisible());
    EXPECT_TRUE(Window().writingCaption->isVisible());
    EXPECT_TRUE(Window().activityDots->isVisible());
    EXPECT_EQ(Window().activityDots->text(), kDots);
}

// The large caption and the dots after it each show whole, side by side.
TEST_F(WaitDialogTest, TheDotsFollowTheWritingCaptionWithoutCoveringIt) {
    PrepareForUpload();
    wait_->SetActivityDots(QStringLiteral("・・・"));
    const QRect caption = Window().writingCaption->geometry();
    const QRect dots = Window().activityDots->geometry();
    // A label narrower than its size hint would cut its text.
    EXPECT_GE(caption.width(), Window().writingCaption->sizeHint().width());
    EXPECT_GE(dots.width(), Window().activityDots->sizeHint().width());
    // geometry() is in the parent's coordinates, so these comparisons need both labels to be
    // direct children of the panel.
    EXPECT_FALSE(caption.intersects(dots));
    EXPECT_GT(dots.left(), caption.left());
    EXPECT_TRUE(Window().panel->rect().contains(caption));
    EXPECT_TRUE(Window().panel->rect().contains(dots));
}

TEST_F(WaitDialogTest, BoardCheckRunsAMarqueeBar) {
    wait_->SetButtonVisible(false);
    wait_->SetProgressVisible(true);
    wait_->SetMarquee(true);
    wait_->Show();
    EXPECT_TRUE(Window().progressBar->isVisible());
    EXPECT_EQ(Window().progressBar->maximum(), 0);  // Qt's busy bar
    // Leaving the marquee must bring back the 0 to 100 range, or a later percent would have no
    // scale.
    wait_->SetMarquee(false);
    EXPECT_EQ(Window().progressBar->maximum(), 100);
}

TEST_F(WaitDialogTest, UploadPercentLeavesTheTextsAlone) {
    PrepareForUpload();
    wait_->SetActivityDots(kDots);
    // PrepareForUpload() hid the progress, so the visible bar below shows that setting a percent
    // brings it back.
    wait_->SetUploadPercent(42);
    // The bar follows within one redraw interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window().progressBar->value() == 42; }, 1000));
    EXPECT_TRUE(Window().progressBar->isVisible());
    EXPECT_EQ(Window().progressBar->minimum(), 0);
    EXPECT_EQ(Window().progressBar->maximum(), 100);
    EXPECT_EQ(Window().progressBar->value(), 42);
    EXPECT_EQ(Window().stepText->text(), "------- WiFi OTA Mode ----------");
    EXPECT_EQ(Window().writingCaption->text(), "書き込み中");
    EXPECT_EQ(Window().activityDots->text(), kDots);
    // Must be limited to 100 first: QProgressBar ignores a value out of its range, and the bar
    // would stay at 42.
    wait_->SetUploadPercent(150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window().progressBar->value() == 100; }, 1000));
}

// The bar used to sit across the large "書き込み中": now it goes below the
// captions, with the status line under it, all inside the window.
TEST_F(WaitDialogTest, UploadProgressOverlapsNothing) {
    PrepareForUpload();
    wait_->SetActivityDots(QStringLiteral("・・・"));
    wait_->SetUploadPercent(40);
    wait_->SetUploadStatus(QStringLiteral("40%   102.4 KB/s   残り 約9秒"));
    // The geometry is read after the status text has arrived, since the layout before that says
    // nothing about the final one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window().uploadStatus->text() == "40%   102.4 KB/s   残り 約9秒"; }, 1000));
    const QRect bar = Window().progressFrame->geometry();
    const QRect status = Window().uploadStatus->geometry();
    for (const QWidget* caption :
         {static_cast<QWidget*>(Window().stepText), static_cast<QWidget*>(Window().writingCaption),
          static_cast<QWidget*>(Window().activityDots)}) {
        EXPECT_FALSE(bar.intersects(caption->geometry())) << caption->objectName().toStdString();
        EXPECT_FALSE(status.intersects(caption->geometry())) << caption->objectName().toStdString();
    }
    EXPECT_FALSE(bar.intersects(status));
    EXPECT_TRUE(Window().panel->rect().contains(status));
    EXPECT_TRUE(Window().uploadStatus->isVisible());
    EXPECT_EQ(Window().uploadStatus->text(), "40%   102.4 KB/s   残り 約9秒");
    EXPECT_GE(status.width(), Window().uploadStatus->sizeHint().width());
    // The long status line must not widen the window.
    EXPECT_EQ(Window().width(), 333);
    EXPECT_EQ(Window().writingCaption->text(), "書き込み中");
}

TEST_F(WaitDialogTest, HasNoCloseBox) {
    const Qt::WindowFlags flags = Window().windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Without this flag Qt applies its default title bar buttons.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
}

TEST_F(WaitDialogTest, UserCannotCloseItWhileTheOperationRuns) {
    PrepareForUpload();
    // close() returns false when the window ignores the close event.
    EXPECT_FALSE(Window().close());  // the close box, Alt+F4 and the system menu
    QTest::keyClick(&Window(), Qt::Key_Escape);
    QTest::keyClick(&Window(), Qt::Key_F4, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(Window().isVisible());
}

TEST_F(WaitDialogTest, TheProgramClosesAndDestroysIt) {
    PrepareForUpload();
    // Turns null when the widget is destroyed, which a plain pointer could not tell.
    QPointer<WaitWindow> widget = wait_->Widget();
    wait_->Close();
    EXPECT_FALSE(widget->isVisible());
    // The widget must be gone at once: no event loop runs before the check, so a deferred delete
    // would fail it.
    factoryMade_.reset();
    EXPECT_TRUE(widget.isNull());
}

// Deleting a QWidget deletes its children, so the window goes with the owner while the WaitDialog
// object lives on. The later calls must cope with that, and the final reset must not delete the
// window a second time. There is no EXPECT: returning without a crash is the pass.
TEST(WaitDialogOwner, GoingFirstLeavesTheDialogSafeToDrop) {
    auto owner = std::make_unique<QWidget>();
    std::unique_ptr<WaitDialog> wait = QtWaitDialogFactory(owner.get()).Create();
    wait->Show();
    owner.reset();
    wait->SetStepText(QStringLiteral("------- Check QVB ----------"));
    wait->Close();
    wait.reset();
}

}  // namespace
}  // namespace qvb
