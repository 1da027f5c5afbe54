/*
 * Checks that the index of a radio group and its buttons agree, whether the choice is set by code
 * or by a click.
 */
#include "widgets/radio_group.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace qvb {
namespace {

TEST(RadioGroup, ItemIndexIsClampedToTheItems) {
    RadioGroup group("spiMode", "SPI Mode", {"QIO", "DIO", "QOUT", "DOUT"});
    // Pairs of index set and index read back: past the last of four items gives 3, below zero
    // gives -1, no choice.
    const std::pair<int, int> cases[] = {{2, 2},  {0, 0},   {3, 3},  {4, 3},
                                         {99, 3}, {-1, -1}, {-7, -1}};
    for (const auto& [set, expected] : cases) {
        SCOPED_TRACE(set);
        group.SetItemIndex(set);
        EXPECT_EQ(group.ItemIndex(), expected);
    }
}

TEST(RadioGroup, NoneChosenLeavesEveryButtonUnchecked) {
    RadioGroup group("dhcp", "DHCP", {"a", "b"}, 2);
    group.SetItemIndex(1);
    group.SetItemIndex(-1);
    for (const QRadioButton* button : group.findChildren<QRadioButton*>()) {
        EXPECT_FALSE(button->isChecked());
    }
    // Still exclusive afterwards.
    group.SetItemIndex(0);
    // A real click must move the index and release button 0.
    group.findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_FALSE(group.findChildren<QRadioButton*>().at(0)->isChecked());
}

}  // namespace
}  // namespace qvb
