#include "ota/qt_wait_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace qvb {

namespace {
constexpr int kPercentMax = 100;

void SetProgressShown(TGuage1Dlg& d, bool visible) {
    d.Panel2->setVisible(visible);
    d.ProgressBar1->setVisible(visible);
}

void ShowLabel(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
    label->show();
}
}  // namespace

QtWaitDialog::QtWaitDialog(QWidget* owner) : dialog_(new TGuage1Dlg(owner)) {}

QtWaitDialog::~QtWaitDialog() {
    delete dialog_.data();
}

void QtWaitDialog::SetCaption(const QString& caption) {
    Apply([&](TGuage1Dlg& d) { d.setWindowTitle(caption); });
}

void QtWaitDialog::SetStepText(const QString& text) {
    Apply([&](TGuage1Dlg& d) { d.Label1->setText(text); });
}

void QtWaitDialog::SetButtonVisible(bool visible) {
    Apply([&](TGuage1Dlg& d) { d.Button1->setVisible(visible); });
}

void QtWaitDialog::SetProgressVisible(bool visible) {
    Apply([&](TGuage1Dlg& d) { SetProgressShown(d, visible); });
}

void QtWaitDialog::SetMarquee(bool on) {
    // A range of 0..0 is Qt's busy (marquee) bar.
    Apply([&](TGuage1Dlg& d) { d.ProgressBar1->setRange(0, on ? 0 : kPercentMax); });
}

void QtWaitDialog::ShowWritingCaption() {
    Apply([](TGuage1Dlg& d) { ShowLabel(d.CT, QStringLiteral("書き込み中")); });
}

void QtWaitDialog::SetActivityDots(const QString& dots) {
    Apply([&](TGuage1Dlg& d) { ShowLabel(d.dot, dots); });
}

void QtWaitDialog::SetUploadPercent(int percent) {
    Apply([&](TGuage1Dlg& d) {
        d.UseUploadLayout();
        SetProgressShown(d, true);
        d.ProgressBar1->setRange(0, kPercentMax);
        d.ProgressBar1->setValue(std::clamp(percent, 0, kPercentMax));
    });
}

void QtWaitDialog::SetUploadStatus(const QString& text) {
    Apply([&](TGuage1Dlg& d) {
        d.UseUploadLayout();
        d.UploadStatus->setText(text);
    });
}

void QtWaitDialog::Show() {
    Apply([](TGuage1Dlg& d) {
        d.show();
        d.raise();
        d.activateWindow();
    });
}

void QtWaitDialog::Close() {
    Apply([](TGuage1Dlg& d) { d.CloseByProgram(); });
}

std::unique_ptr<WaitDialog> QtWaitDialogFactory::Create() {
    return std::make_unique<QtWaitDialog>(owner_);
}

}  // namespace qvb
