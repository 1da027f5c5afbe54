#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qvb {

// The records the history window shows: a technician scrolls through them,
// and a file of millions of short records would otherwise cost the window
// memory and time for every one of them.
inline constexpr qsizetype kHistoryWindowRecords = 1000;

// "書き込み履歴": the write history as a table, newest first, with a button
// that opens the folder holding the file. Of a longer file it shows the
// newest kHistoryWindowRecords records and says where the older ones are.
class WriteHistoryDialog final : public QDialog {
    Q_OBJECT
public:
    WriteHistoryDialog(QWidget* owner, const QString& historyPath);

    QTableWidget* table;
    QLabel* emptyNote;
    QLabel* olderNote;
    QPushButton* openFolderButton;
    QPushButton* closeButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const QList<QStringList>& rows);
    void ShowOlderNote(qsizetype olderRecords, const QString& historyPath);
};

}  // namespace qvb
