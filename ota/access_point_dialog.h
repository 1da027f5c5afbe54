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

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QFrame* Panel1;
    QLabel* lMessage1;
    QLabel* lMessage2;
    QPlainTextEdit* Memo1;
    QLabel* STMessage1;
    QLabel* STMessage2;
};

}  // namespace qvb
