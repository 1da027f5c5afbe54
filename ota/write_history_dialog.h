#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qvb {

// "書き込み履歴": the write history as a table, newest first, with a button
// that opens the folder holding the file.
class WriteHistoryDialog final : public QDialog {
    Q_OBJECT
public:
    WriteHistoryDialog(QWidget* owner, const QString& historyPath);

    QTableWidget* table;
    QLabel* emptyNote;
    QPushButton* openFolderButton;
    QPushButton* closeButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const QList<QStringList>& rows);
};

}  // namespace qvb
