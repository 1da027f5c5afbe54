/*
 * Checks that the index of a RadioGroup follows both mouse clicks and SetItemIndex, and that an
 * index outside its three items reads back as -1.
 */
#include "app/widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

namespace qvb {
namespace {

class RadioGroupTest : public ::testing::Test {
protected:
    RadioGroup group_{QStringLiteral("Parity"), {"なし", "奇数", "偶数"}};
};

TEST_F(RadioGroupTest, NoItemIsChosenAtFirst) {
    EXPECT_EQ(group_.ItemIndex(), -1);
}

TEST_F(RadioGroupTest, ItemIndexFollowsClicksAndSettings) {
    group_.show();
    QTest::mouseClick(group_.Button(1), Qt::LeftButton);
    EXPECT_EQ(group_.ItemIndex(), 1);
    group_.SetItemIndex(2);
    EXPECT_EQ(group_.ItemIndex(), 2);
    // Choosing item 2 must release the clicked button 1.
    EXPECT_FALSE(group_.Button(1)->isChecked());
}

TEST_F(RadioGroupTest, AnIndexOutsideTheItemsChoosesNone) {
    group_.SetItemIndex(0);
    group_.SetItemIndex(-1);
    EXPECT_EQ(group_.ItemIndex(), -1);
    // Item 1 is chosen first so that index 3, one past the last item, has a choice to clear.
    group_.SetItemIndex(1);
    group_.SetItemIndex(3);
    EXPECT_EQ(group_.ItemIndex(), -1);
    group_.SetItemIndex(2);  // still exclusive afterwards
    group_.SetItemIndex(0);
    EXPECT_FALSE(group_.Button(2)->isChecked());
}

}  // namespace
}  // namespace qvb
