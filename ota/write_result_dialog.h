#pragma once

#include <QDialog>
#include <QStringList>

#include "ota/write_result.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qvb {

struct WriteResultPage;

// The result dialog: the verdict of a write in large letters above a short
// explanation, closed with OK.
class WriteResultDialog final : public QDialog {
    Q_OBJECT
public:
    explicit WriteResultDialog(QWidget* owner);

    void ShowPage(const WriteResultPage& page);
    // Lines under the page's own texts (the cause of a failure and its
    // remedy); the dialog grows to hold them all, and where the screen has
    // no room for that the lines scroll.
    void ShowDetail(const QStringList& lines);

    QFrame* buttonPanel;
    QPushButton* okButton;
    QFrame* textPanel;
    QLabel* headline;
    QLabel* detail;
    QScrollArea* causeAndRemedyArea;
    QLabel* causeAndRemedy;

private:
    int PageHeight() const;
    int DetailRoomOnScreen() const;
};

// Shows the result of a write (code 0..3; others read as 1) modally over the
// main window and returns when the user has closed it.
void ShowWriteResult(QWidget* mainWindow, WriteResult result, const QStringList& detail = {});

}  // namespace qvb
