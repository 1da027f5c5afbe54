#pragma once

#include <QPointer>

#include "board/wait_dialog.h"
#include "ota/repaint_limiter.h"
#include "ota/wait_window.h"

namespace qvb {

// The wait dialog on screen: a WaitWindow owned by the main window, destroyed
// with this object.
class QtWaitDialog final : public WaitDialog {
public:
    explicit QtWaitDialog(QWidget* owner);
    ~QtWaitDialog() override;

    void SetCaption(const QString& caption) override;
    void SetStepText(const QString& text) override;
    void SetButtonVisible(bool visible) override;
    void SetProgressVisible(bool visible) override;
    void SetMarquee(bool on) override;
    void ShowWritingCaption() override;
    void SetActivityDots(const QString& dots) override;
    void SetUploadPercent(int percent) override;
    void SetUploadStatus(const QString& text) override;
    void Show() override;
    void Close() override;

    WaitWindow* Widget() const { return dialog_; }

private:
    // Every call is a no-op once the window is gone.
    template <typename Fn>
    void Apply(Fn&& fn) {
        if (dialog_) {
            fn(*dialog_);
        }
    }

    void RedrawUpload();

    // The owner may go first and take the window with it.
    QPointer<WaitWindow> dialog_;
    // What the upload shows; drawn through the limiter, since the uploader
    // reports far more often than a screen is worth redrawing.
    int uploadPercent_ = -1;
    QString activityDots_;
    QString uploadStatus_;
    RepaintLimiter uploadRedraws_;
};

class QtWaitDialogFactory final : public WaitDialogFactory {
public:
    explicit QtWaitDialogFactory(QWidget* owner) : owner_(owner) {}
    std::unique_ptr<WaitDialog> Create() override;

private:
    QWidget* owner_;
};

}  // namespace qvb
