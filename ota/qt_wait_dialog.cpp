/*
 * Drives the wait window, reaching it through Apply so that calls after the window is gone do
 * nothing. Caption, step text, button and marquee go to the window directly. The upload's percent,
 * dots and status are first stored and the limiter told; RedrawUpload then draws whatever is
 * stored at that moment, so values that come in between may never be seen.
 */
#include "ota/qt_wait_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace qvb {

namespace {
constexpr int kPercentMax = 100;
// Ten redraws a second look smooth and cost next to nothing.
constexpr int kUploadRedrawMs = 100;

void SetProgressShown(WaitWindow& d, bool visible) {
    d.progressFrame->setVisible(visible);
    d.progressBar->setVisible(visible);
}

// The label is resized to its new text before it is shown, since a longer text would be cut off at
// the old size.
void ShowLabel(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
    label->show();
}
}  // namespace

QtWaitDialog::QtWaitDialog(QWidget* owner)
    : dialog_(new WaitWindow(owner)), uploadRedraws_(kUploadRedrawMs, [this] { RedrawUpload(); }) {}

QtWaitDialog::~QtWaitDialog() {
    // If the owner has already deleted the window, the QPointer is null and this deletes nothing.
    delete dialog_.data();
}

void QtWaitDialog::SetCaption(const QString& caption) {
    Apply([&](WaitWindow& d) { d.setWindowTitle(caption); });
}

void QtWaitDialog::SetStepText(const QString& text) {
    Apply([&](WaitWindow& d) { d.stepText->setText(text); });
}

void QtWaitDialog::SetButtonVisible(bool visible) {
    Apply([&](WaitWindow& d) { d.cancelButton->setVisible(visible); });
}

void QtWaitDialog::SetProgressVisible(bool visible) {
    Apply([&](WaitWindow& d) { SetProgressShown(d, visible); });
}

void QtWaitDialog::SetMarquee(bool on) {
    // A range of 0..0 is Qt's busy (marquee) bar.
    Apply([&](WaitWindow& d) { d.progressBar->setRange(0, on ? 0 : kPercentMax); });
}

void QtWaitDialog::ShowWritingCaption() {
    Apply([](WaitWindow& d) { ShowLabel(d.writingCaption, QStringLiteral("書き込み中")); });
}

void QtWaitDialog::SetActivityDots(const QString& dots) {
    activityDots_ = dots;
    uploadRedraws_.Changed();
}

void QtWaitDialog::SetUploadPercent(int percent) {
    // Clamping turns 130 into 100 and -5 into 0, so a report can never bring back the -1 that
    // means no percent has come yet.
    uploadPercent_ = std::clamp(percent, 0, kPercentMax);
    uploadRedraws_.Changed();
}

void QtWaitDialog::RedrawUpload() {
    Apply([&](WaitWindow& d) {
        // Unchanged dots are skipped to spare the label a new layout. Empty dots or an empty
        // status leave the last text standing.
        if (!activityDots_.isEmpty() && d.activityDots->text() != activityDots_) {
            ShowLabel(d.activityDots, activityDots_);
        }
        if (!uploadStatus_.isEmpty()) {
            d.UseUploadLayout();
            d.uploadStatus->setText(uploadStatus_);
        }
        // Last: a new value repaints the bar at once, and with it everything
        // changed before, so one redraw is one repaint.
        if (uploadPercent_ >= 0) {
            d.UseUploadLayout();
            SetProgressShown(d, true);
            // The marquee may have left the range at 0..0, which shows no value, so the range is
            // restored before the value is set.
            d.progressBar->setRange(0, kPercentMax);
            d.progressBar->setValue(uploadPercent_);
        }
    });
}

void QtWaitDialog::SetUploadStatus(const QString& text) {
    uploadStatus_ = text;
    uploadRedraws_.Changed();
}

void QtWaitDialog::Show() {
    Apply([](WaitWindow& d) {
        d.show();
        d.raise();
        d.activateWindow();
    });
}

void QtWaitDialog::Close() {
    Apply([](WaitWindow& d) { d.CloseByProgram(); });
}

std::unique_ptr<WaitDialog> QtWaitDialogFactory::Create() {
    return std::make_unique<QtWaitDialog>(owner_);
}

}  // namespace qvb
