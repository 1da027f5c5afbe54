#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ota/write_history.h"
#include "ota/write_history_dialog.h"

namespace qvb {
namespace {

// At 150 % on a small screen the window's usual size is wider than the
// screen, and its 「閉じる」 ended off it. The offscreen test screen (800 x 600)
// is smaller than that size too.
TEST(WriteHistoryWindow, FitsTheScreenWithItsButtonsOnIt) {
    QTemporaryDir dir;
    WriteHistoryDialog dialog(nullptr, WriteHistoryPath(dir.path()));
    dialog.show();
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().width(), screen.width());
    EXPECT_LE(dialog.frameGeometry().height(), screen.height());
    const QRect close(dialog.closeButton->mapTo(&dialog, QPoint(0, 0)), dialog.closeButton->size());
    EXPECT_TRUE(dialog.rect().contains(close));
}

class HistoryWindowRecords : public ::testing::Test {
protected:
    // A file of `records` short records, "r1" the oldest.
    void WriteRecords(int records) {
        QByteArray text = "\xEF\xBB\xBF" + WriteHistoryHeader().toUtf8() + "\r\n";
        for (int r = 1; r <= records; ++r) {
            text += "r" + QByteArray::number(r) + ",UTC+09:00,0\r\n";
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QString FirstCell(const WriteHistoryDialog& dialog, int row) {
        const QTableWidgetItem* item = dialog.table->item(row, 0);
        return item ? item->text() : QString();
    }

    QTemporaryDir dir;
    QString path = WriteHistoryPath(dir.path());
};

TEST_F(HistoryWindowRecords, AShortFileShowsEveryRecordAndNoNote) {
    for (const int records : {3, static_cast<int>(kHistoryWindowRecords)}) {
        WriteRecords(records);
        WriteHistoryDialog dialog(nullptr, path);
        ASSERT_EQ(dialog.table->rowCount(), records);
        EXPECT_EQ(FirstCell(dialog, 0), QStringLiteral("r%1").arg(records));
        EXPECT_EQ(FirstCell(dialog, records - 1), "r1");
        EXPECT_TRUE(dialog.olderNote->isHidden());
        EXPECT_TRUE(dialog.emptyNote->isHidden());
    }
}

// Of a long file only the newest records are shown, newest first, and the
// window says how many older ones the file holds and where it is.
TEST_F(HistoryWindowRecords, ALongFileShowsTheNewestAndSaysWhereTheOlderAre) {
    const int records = static_cast<int>(kHistoryWindowRecords) + 1500;
    WriteRecords(records);
    WriteHistoryDialog dialog(nullptr, path);
    ASSERT_EQ(dialog.table->rowCount(), kHistoryWindowRecords);
    EXPECT_EQ(FirstCell(dialog, 0), QStringLiteral("r%1").arg(records));
    EXPECT_EQ(FirstCell(dialog, static_cast<int>(kHistoryWindowRecords) - 1), "r1501");
    EXPECT_FALSE(dialog.olderNote->isHidden());
    EXPECT_EQ(dialog.olderNote->text(),
              QStringLiteral("新しい1,000件を表示しています。古い記録（1,500件）はファイル「") +
                  QDir::toNativeSeparators(path) + QStringLiteral("」にあります。"));
}

// A quote left open by a hand edit makes one cell of the rest of the file;
// laying that out froze the window for minutes. The cell is shown cut.
TEST_F(HistoryWindowRecords, AHugeCellIsShownCut) {
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WriteHistoryHeader().toUtf8() + "\r\nr1,\"" + QByteArray(100000, 'x') + "\r\n");
    }
    WriteHistoryDialog dialog(nullptr, path);
    ASSERT_EQ(dialog.table->rowCount(), 1);
    const QString shown = dialog.table->item(0, 1)->text();
    EXPECT_LT(shown.size(), 10000);
    EXPECT_TRUE(shown.startsWith("xxx"));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace qvb
