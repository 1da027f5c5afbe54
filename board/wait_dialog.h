#pragma once

#include <QString>

#include <memory>

namespace qvb {

// The modeless "please wait" window of the long operations (board check,
// access-point wait, firmware upload), as the logic drives it. The window
// offers the user no way to close it: it goes when its owner calls Close or
// drops it.
class WaitDialog {
public:
    virtual ~WaitDialog() = default;

    virtual void SetCaption(const QString& caption) = 0;
    // The step line (stepText).
    virtual void SetStepText(const QString& text) = 0;
    // The cancel button (cancelButton); every user hides it.
    virtual void SetButtonVisible(bool visible) = 0;
    // The progress bar and its panel (progressFrame, progressBar).
    virtual void SetProgressVisible(bool visible) = 0;
    // Marquee style: a moving bar that shows activity without an amount.
    virtual void SetMarquee(bool on) = 0;
    // Shows the large "書き込み中" caption (writingCaption).
    virtual void ShowWritingCaption() = 0;
    // Sets the activity dots (activityDots) and makes them visible.
    virtual void SetActivityDots(const QString& dots) = 0;
    // Shows how much of an upload is done, 0..100, in the progress bar; the
    // texts already shown stay as they are.
    virtual void SetUploadPercent(int percent) = 0;
    // The line under the upload's progress bar (percentage, rate, time left).
    virtual void SetUploadStatus(const QString& text) = 0;

    // Shows the window without blocking and brings it to the foreground.
    virtual void Show() = 0;
    virtual void Close() = 0;
};

// Creates wait dialogs owned by the main window, one per operation.
class WaitDialogFactory {
public:
    virtual ~WaitDialogFactory() = default;
    virtual std::unique_ptr<WaitDialog> Create() = 0;
};

}  // namespace qvb
