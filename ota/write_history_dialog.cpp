#include "ota/write_history_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSizePolicy>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ota/write_history.h"

namespace qvb {

namespace {

// Far above any cell the program writes. Laying out a cell costs time by its
// length, and a broken quote in a hand-edited file makes one cell of the
// rest of the file: the window would freeze for minutes.
constexpr qsizetype kMaxShownCellChars = 1000;

QString ShownCell(const QString& cell) {
    if (cell.size() <= kMaxShownCellChars) {
        return cell;
    }
    // Never between the two halves of a character outside the BMP.
    const qsizetype cut =
        kMaxShownCellChars - (cell[kMaxShownCellChars - 1].isHighSurrogate() ? 1 : 0);
    return cell.first(cut) + QChar(0x2026);
}

}  // namespace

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
    olderNote = new QLabel(this);
    olderNote->setObjectName(QStringLiteral("olderNote"));
    olderNote->setWordWrap(true);
    // Wraps at the window's width even where the file's path is wider: the
    // label would otherwise widen the window past the screen.
    olderNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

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
    column->addWidget(olderNote);
    column->addWidget(table, 1);
    column->addLayout(buttons);

    QString problem;
    const RecentWriteHistory history =
        ReadRecentWriteHistory(historyPath, kHistoryWindowRecords, &problem);
    Fill(history.rows);
    ShowOlderNote(history.olderRecords, historyPath);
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
                           new QTableWidgetItem(ShownCell(fields.at(c))));
        }
    }
    table->resizeColumnsToContents();
    emptyNote->setVisible(records == 0);
}

void WriteHistoryDialog::ShowOlderNote(qsizetype olderRecords, const QString& historyPath) {
    olderNote->setVisible(olderRecords > 0);
    if (olderRecords == 0) {
        return;
    }
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    olderNote->setText(
        QStringLiteral("新しい%1件を表示しています。古い記録（%2件）はファイル「%3」にあります。")
            .arg(japanese.toString(kHistoryWindowRecords), japanese.toString(olderRecords),
                 QDir::toNativeSeparators(historyPath)));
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
