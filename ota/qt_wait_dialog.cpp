#include "ota/qt_wait_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace qvb {

namespace {
constexpr int kPercentMax = 100;
}

QtWaitDialog::QtWaitDialog(QWidget* owner) : dialog_(new TGuage1Dlg(owner)) {}

QtWaitDialog::~QtWaitDialog() {
    delete dialog_.data();
}

void QtWaitDialog::SetCaption(const QString& caption) {
    if (dialog_) {
        dialog_->setWindowTitle(caption);
    }
}

void QtWaitDialog::SetStepText(const QString& text) {
    if (dialog_) {
        dialog_->Label1->setText(text);
    }
}

void QtWaitDialog::SetButtonVisible(bool visible) {
    if (dialog_) {
        dialog_->Button1->setVisible(visible);
    }
}

void QtWaitDialog::SetProgressVisible(bool visible) {
    if (dialog_) {
        dialog_->Panel2->setVisible(visible);
        dialog_->ProgressBar1->setVisible(visible);
    }
}

void QtWaitDialog::SetMarquee(bool on) {
    if (dialog_) {
        // A range of 0..0 is Qt's busy (marquee) bar.
        dialog_->ProgressBar1->setRange(0, on ? 0 : kPercentMax);
    }
}

void QtWaitDialog::ShowWritingCaption() {
    if (dialog_) {
        dialog_->CT->setText(QStringLiteral("書き込み中"));
        dialog_->CT->adjustSize();
        dialog_->CT->show();
    }
}

void QtWaitDialog::SetActivityDots(const QString& dots) {
    if (dialog_) {
        dialog_->dot->setText(dots);
        dialog_->dot->adjustSize();
        dialog_->dot->show();
    }
}

void QtWaitDialog::SetUploadPercent(int percent) {
    if (dialog_) {
        SetProgressVisible(true);
        dialog_->ProgressBar1->setRange(0, kPercentMax);
        dialog_->ProgressBar1->setValue(std::clamp(percent, 0, kPercentMax));
    }
}

void QtWaitDialog::Show() {
    if (dialog_) {
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
    }
}

void QtWaitDialog::Close() {
    if (dialog_) {
        dialog_->CloseByProgram();
    }
}

std::unique_ptr<WaitDialog> QtWaitDialogFactory::Create() {
    return std::make_unique<QtWaitDialog>(owner_);
}

}  // namespace qvb
