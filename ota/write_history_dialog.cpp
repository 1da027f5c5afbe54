#include "ota/write_history_dialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ota/write_history.h"

namespace qvb {

WriteHistoryDialog::WriteHistoryDialog(QWidget* owner, const QString& historyPath)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("書き込み履歴"));
    resize(900, 360);

    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    EmptyNote = new QLabel(QStringLiteral("書き込み履歴はまだありません。"), this);
    EmptyNote->setObjectName(QStringLiteral("EmptyNote"));

    OpenFolderButton = new QPushButton(QStringLiteral("フォルダを開く"), this);
    OpenFolderButton->setObjectName(QStringLiteral("OpenFolderButton"));
    CloseButton = new QPushButton(QStringLiteral("閉じる"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    const QString folder = QFileInfo(historyPath).absolutePath();
    connect(OpenFolderButton, &QPushButton::clicked, this,
            [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenFolderButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(EmptyNote);
    column->addWidget(Table, 1);
    column->addLayout(buttons);

    Fill(ReadWriteHistory(historyPath));
}

void WriteHistoryDialog::Fill(const QList<QStringList>& rows) {
    const QStringList titles = WriteHistoryTitles();
    Table->setColumnCount(static_cast<int>(titles.size()));
    Table->setHorizontalHeaderLabels(titles);
    // The first row is the file's header; the titles above stand for it.
    const qsizetype records = rows.isEmpty() ? 0 : rows.size() - 1;
    Table->setRowCount(static_cast<int>(records));
    for (qsizetype r = 0; r < records; ++r) {
        const QStringList& fields = rows.at(r + 1);
        for (qsizetype c = 0; c < fields.size() && c < titles.size(); ++c) {
            Table->setItem(static_cast<int>(r), static_cast<int>(c),
                           new QTableWidgetItem(fields.at(c)));
        }
    }
    Table->resizeColumnsToContents();
    EmptyNote->setVisible(records == 0);
}

}  // namespace qvb
