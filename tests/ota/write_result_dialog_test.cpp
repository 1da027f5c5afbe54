// Every line added under the result page can be read, however many: the
// dialog grows to hold them, and where the screen cannot hold them they
// scroll. The described page above them and the OK button stay clear.
#include "ota/write_result_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <ostream>

#include "ota/write_texts.h"
#include "tests/support/row_name.h"

namespace qvb {
namespace {

// One row: how many lines are put under the page. The printed form, such as 60_lines, identifies
// the row.
struct LineCountCase {
    int lineCount;
};

void PrintTo(const LineCountCase& c, std::ostream* os) {
    *os << c.lineCount << "_lines";
}

// Lines as long as the longest remedies, so that each wraps.
QStringList RemedyLines(int count) {
    QStringList lines;
    // Numbering from 1 makes each line different, so a lost or swapped line changes the joined
    // text. A count of 0 gives an empty list.
    for (int i = 1; i <= count; ++i) {
        lines << QStringLiteral(
                     "%1. 設定ファイル（フォルダー「C:\\Users\\technician\\AppData\\Roaming\\"
                     "QVB」）のOtaHostPortを、ほかのプログラムが使っていないTCPポートに"
                     "変更してください。")
                     .arg(i);
    }
    return lines;
}

// A widget's geometry() is relative to its direct parent. Mapping its origin to the dialog makes
// rectangles of widgets in different panels comparable.
QRect InDialog(const QWidget& dialog, const QWidget& widget) {
    return QRect(widget.mapTo(&dialog, QPoint(0, 0)), widget.size());
}

class ResultDetailLinesTest : public ::testing::TestWithParam<LineCountCase> {};

TEST_P(ResultDetailLinesTest, EveryLineCanBeReadAndNothingCoversTheButton) {
    WriteResultDialog dialog(nullptr);
    dialog.ShowPage(WriteResultPageFor(WriteResult::ToolError));
    const QStringList lines = RemedyLines(GetParam().lineCount);
    dialog.ShowDetail(lines);
    // The geometry below is read after show(), when the layouts have been applied; before it no
    // child would count as visible either.
    dialog.show();

    const QRect window = dialog.rect();
    const QRect button = InDialog(dialog, *dialog.okButton);
    const QRect pageText = InDialog(dialog, *dialog.detail);
    EXPECT_EQ(dialog.width(), 459);
    EXPECT_TRUE(window.contains(button));
    EXPECT_EQ(InDialog(dialog, *dialog.headline), QRect(0, 0, 459, 96));
    EXPECT_GE(pageText.height(), dialog.detail->sizeHint().height());
    // The frame includes the title bar, so the whole window has to fit the usable part of the
    // screen, even with 60 lines.
    EXPECT_LE(dialog.frameGeometry().height(), dialog.screen()->availableGeometry().height());
    EXPECT_GE(button.top(), pageText.bottom());
    // Without lines the area must take no part in the layout, and there is nothing further to
    // compare.
    if (lines.isEmpty()) {
        EXPECT_FALSE(dialog.causeAndRemedyArea->isVisible());
        return;
    }

    ASSERT_TRUE(dialog.causeAndRemedyArea->isVisible());
    EXPECT_EQ(dialog.causeAndRemedy->text(), lines.join('\n'));
    const QRect area = InDialog(dialog, *dialog.causeAndRemedyArea);
    EXPECT_TRUE(window.contains(area));
    EXPECT_FALSE(area.intersects(button));
    EXPECT_FALSE(area.intersects(pageText));
    // The label holds every wrapped line, and the view reaches its end.
    QLabel& label = *dialog.causeAndRemedy;
    // heightForWidth() is the height the wrapped text needs at the label's present width; a
    // smaller label would cut off its last lines.
    EXPECT_GE(label.height(), label.heightForWidth(label.width()));
    const QScrollBar& scroll = *dialog.causeAndRemedyArea->verticalScrollBar();
    // The view height plus the largest scroll offset is how far down a user can see. A view of 300
    // over a label of 900 needs a maximum of 600 to reach the last line.
    EXPECT_GE(dialog.causeAndRemedyArea->viewport()->height() + scroll.maximum(),
              label.heightForWidth(label.width()));
}

// Covers no lines, one, a few that fit without scrolling, and more than the screen holds.
INSTANTIATE_TEST_SUITE_P(LineCounts, ResultDetailLinesTest,
                         ::testing::Values(LineCountCase{0}, LineCountCase{1}, LineCountCase{4},
                                           LineCountCase{60}),
                         test::PrintedRowName());

TEST(ResultDetailLines, AFewLinesShowWholeWithoutScrolling) {
    WriteResultDialog dialog(nullptr);
    dialog.ShowPage(WriteResultPageFor(WriteResult::ToolError));
    dialog.ShowDetail(RemedyLines(4));
    dialog.show();
    EXPECT_EQ(dialog.causeAndRemedyArea->verticalScrollBar()->maximum(), 0);
    // Equal widths mean that no vertical scroll bar takes room beside the text.
    EXPECT_EQ(dialog.causeAndRemedy->width(), dialog.causeAndRemedyArea->width());
}

// The counterpart of the test above: 60 lines must leave a scroll range, or the dialog has not
// been limited to the screen.
TEST(ResultDetailLines, LinesBeyondTheScreenScroll) {
    WriteResultDialog dialog(nullptr);
    dialog.ShowPage(WriteResultPageFor(WriteResult::ToolError));
    dialog.ShowDetail(RemedyLines(60));
    dialog.show();
    const QScrollBar& scroll = *dialog.causeAndRemedyArea->verticalScrollBar();
    EXPECT_GT(scroll.maximum(), 0);
}

}  // namespace
}  // namespace qvb
