#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qvb {

// The wait dialog: a modeless window that shows which step a long operation
// is in. It has no close box and ignores Esc, Alt+F4 and every other close
// request until the program itself closes it.
class WaitWindow final : public QDialog {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* owner);

    // Closes the window; the only close it accepts.
    void CloseByProgram();
    // The progress bar moves below the large captions, the status line
    // (uploadStatus) under it, and the window grows to hold both.
    void UseUploadLayout();

    QFrame* panel;
    QLabel* stepText;
    QLabel* writingCaption;
    QLabel* activityDots;
    QPushButton* cancelButton;
    QFrame* progressFrame;
    QProgressBar* progressBar;
    QLabel* uploadStatus;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool closingByProgram_ = false;
    bool uploadLayout_ = false;
};

}  // namespace qvb
