#include <QPushButton>
#include <QScreen>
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

}  // namespace
}  // namespace qvb
