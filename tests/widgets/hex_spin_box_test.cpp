/*
 * Checks a spin box for unsigned 32-bit values by what its inner line edit shows and by the value
 * it reports. Each test gets a fresh box, so no value carries over.
 */
#include "widgets/hex_spin_box.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qvb {
namespace {

class HexSpinBoxTest : public ::testing::Test {
protected:
    QString Text() const { return box_.findChild<QLineEdit*>()->text(); }
    void Type(const QString& text) {
        // setText does not finish an edit, so the signal that Enter or a lost focus would cause is
        // sent by hand.
        box_.findChild<QLineEdit*>()->setText(text);
        emit box_.editingFinished();
    }

    HexSpinBox box_;
};

TEST_F(HexSpinBoxTest, ShowsUpperCaseHexOverTheWhole32BitRange) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0"}, {0x8000, "8000"}, {0x290000, "290000"}, {0xFFFFFFFF, "FFFFFFFF"}};
    for (const auto& [value, text] : cases) {
        box_.SetValue(value);
        EXPECT_EQ(Text(), text);
        EXPECT_EQ(box_.Value(), value);
    }
}

TEST_F(HexSpinBoxTest, SteppingStopsAtBothEnds) {
    box_.SetValue(0xFFFFFFFE);
    // In 32 bits 0xFFFFFFFE + 5 would wrap round to 3.
    box_.stepBy(5);
    EXPECT_EQ(box_.Value(), 0xFFFFFFFFu);
    box_.SetValue(1);
    box_.stepBy(-3);
    EXPECT_EQ(box_.Value(), 0u);
    box_.stepBy(0x10);
    EXPECT_EQ(Text(), "10");
}

TEST_F(HexSpinBoxTest, TypedDigitsBecomeTheValueAndOtherTextIsUndone) {
    box_.SetValue(0x8000);
    Type("1a2b");
    EXPECT_EQ(box_.Value(), 0x1A2Bu);
    EXPECT_EQ(Text(), "1A2B");
    Type("");
    EXPECT_EQ(box_.Value(), 0x1A2Bu);
    EXPECT_EQ(Text(), "1A2B");
}

TEST_F(HexSpinBoxTest, KeyboardAcceptsOnlyHexDigitsUpToEight) {
    box_.SetValue(0);
    auto* edit = box_.findChild<QLineEdit*>();
    edit->selectAll();
    // The selected 0 is replaced, the g is dropped and the 9 would be a ninth digit.
    QTest::keyClicks(edit, "12g3456789");
    EXPECT_EQ(Text(), "12345678");
}

}  // namespace
}  // namespace qvb
