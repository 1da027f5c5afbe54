#include "ota/write_history_dialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ota/write_history.h"

namespace qvb {

WriteHistoryDialog::WriteHistoryDialog(QWidget* owner, const QString& historyPath)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("書き込み履歴"));
    resize(900, 360);

    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("table"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    emptyNote = new QLabel(QStringLiteral("書き込み履歴はまだありません。"), this);
    emptyNote->setObjectName(QStringLiteral("emptyNote"));

    openFolderButton = new QPushButton(QStringLiteral("フォルダーを開く"), this);
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    const QString folder = QFileInfo(historyPath).absolutePath();
    connect(openFolderButton, &QPushButton::clicked, this,
            [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openFolderButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(emptyNote);
    column->addWidget(table, 1);
    column->addLayout(buttons);

    QString problem;
    Fill(ReadWriteHistory(historyPath, &problem));
    if (!problem.isEmpty()) {
        emptyNote->setText(problem);
    }
}

void WriteHistoryDialog::Fill(const QList<QStringList>& rows) {
    const QStringList titles = WriteHistoryTitles();
    table->setColumnCount(static_cast<int>(titles.size()));
    table->setHorizontalHeaderLabels(titles);
    // The first row is the file's header; the titles above stand for it.
    const qsizetype records = rows.isEmpty() ? 0 : rows.size() - 1;
    table->setRowCount(static_cast<int>(records));
    for (qsizetype r = 0; r < records; ++r) {
        const QStringList& fields = rows.at(r + 1);
        for (qsizetype c = 0; c < fields.size() && c < titles.size(); ++c) {
            table->setItem(static_cast<int>(r), static_cast<int>(c),
                           new QTableWidgetItem(fields.at(c)));
        }
    }
    table->resizeColumnsToContents();
    emptyNote->setVisible(records == 0);
}

// Never wider or taller than the screen leaves (150 % on a small screen):
// the table scrolls, and 「閉じる」 stays on the screen. The frame's size is
// known only once the window is shown.
void WriteHistoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(screen()->availableGeometry().size() - frame));
}

}  // namespace qvb
