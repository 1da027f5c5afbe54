#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qvb {

struct AccessPointPrompt;

// The message dialog: two messages and a few detail lines, answered with
// OK (accepted) or "キャンセル" (rejected, as are Esc and the close box).
class AccessPointDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AccessPointDialog(QWidget* owner);

    void ShowPrompt(const AccessPointPrompt& prompt);

    QPushButton* okButton;
    QPushButton* cancelButton;
    QFrame* messagePanel;
    QLabel* joinText;
    QLabel* continueText;
    QPlainTextEdit* accessPointLines;
    QLabel* joinNote;
    QLabel* continueNote;
};

}  // namespace qvb
