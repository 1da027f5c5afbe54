#include "resources/icon_set.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace qvb {
namespace {

bool HasInk(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return true;
            }
        }
    }
    return false;
}

class IconSetTest : public ::testing::TestWithParam<const char*> {};

// 20 is the tool bar's size, 30 the same at 150 % scaling, 16 a menu's.
TEST_P(IconSetTest, DrawsAtExactlyTheSizeAskedFor) {
    const QIcon icon = LoadIcon(QLatin1String(GetParam()));
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 20, 30, 64}) {
        const QPixmap drawn = icon.pixmap(QSize(side, side), 1.0);
        EXPECT_EQ(drawn.size(), QSize(side, side)) << side;
        EXPECT_TRUE(HasInk(drawn)) << side;
    }
}

// A disabled tool button (the write button during a write) must look so.
TEST_P(IconSetTest, DisabledLooksDifferentFromNormal) {
    const QIcon icon = LoadIcon(QLatin1String(GetParam()));
    const QSize size(20, 20);
    EXPECT_NE(icon.pixmap(size, 1.0, QIcon::Disabled).toImage(),
              icon.pixmap(size, 1.0, QIcon::Normal).toImage());
}

INSTANTIATE_TEST_SUITE_P(EveryIcon, IconSetTest,
                         ::testing::Values("write", "exit", "settings", "reload", "about", "app",
                                           "folder"),
                         [](const auto& info) { return std::string(info.param); });

TEST(IconSet, AnUnknownNameGivesNoIcon) {
    EXPECT_TRUE(LoadIcon(QStringLiteral("no-such-icon")).isNull());
}

// A window system offers its own sizes from these (the task bar, Alt+Tab).
TEST(IconSet, OffersTheUsualSizesOfAWindowIcon) {
    const QList<QSize> offered = LoadIcon(QStringLiteral("app")).availableSizes();
    for (const int side : {16, 32, 48}) {
        EXPECT_TRUE(offered.contains(QSize(side, side))) << side;
    }
}

}  // namespace
}  // namespace qvb
