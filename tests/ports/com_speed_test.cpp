/*
 * Checks the conversions between an item's position in a list and the code kept for it, for serial
 * speed and for parity. Each suite feeds Mapping rows to one test body, where "from" is the input
 * and "to" the expected result, and PrintTo gives a row its readable text.
 */
#include "ports/com_speed.h"

#include <gtest/gtest.h>
#include "tests/support/row_name.h"

namespace qvb {
namespace {

struct Mapping {
    int from;
    int to;
};

void PrintTo(const Mapping& m, std::ostream* os) {
    *os << m.from << "_to_" << m.to;
}

class SpeedItemToCodeTest : public ::testing::TestWithParam<Mapping> {};
TEST_P(SpeedItemToCodeTest, ReadsTheCodeOfAnItem) {
    // Items -1 and 7 lie outside the list of 0 to 6 and read as code 0, which is 19200.
    EXPECT_EQ(SpeedItemToCode(GetParam().from), GetParam().to) << "item " << GetParam().from;
}
// Item 0 is 9600 (code 1) and item 1 is 19200 (code 0); the rest match.
INSTANTIATE_TEST_SUITE_P(Items, SpeedItemToCodeTest,
                         ::testing::Values(Mapping{0, 1}, Mapping{1, 0}, Mapping{2, 2},
                                           Mapping{3, 3}, Mapping{4, 4}, Mapping{5, 5},
                                           Mapping{6, 6}, Mapping{-1, 0}, Mapping{7, 0}),
                         qvb::test::PrintedRowName());

class SpeedCodeToItemTest : public ::testing::TestWithParam<Mapping> {};
TEST_P(SpeedCodeToItemTest, PreselectsTheItemOfACode) {
    EXPECT_EQ(SpeedCodeToItem(GetParam().from), GetParam().to) << "code " << GetParam().from;
}
// Codes 7, 9 and -1 belong to no item, so they preselect item 1, the 19200 entry.
INSTANTIATE_TEST_SUITE_P(Codes, SpeedCodeToItemTest,
                         ::testing::Values(Mapping{0, 1}, Mapping{1, 0}, Mapping{2, 2},
                                           Mapping{6, 6}, Mapping{7, 1}, Mapping{9, 1},
                                           Mapping{-1, 1}),
                         qvb::test::PrintedRowName());

class ParityTest : public ::testing::TestWithParam<Mapping> {};
// Parity uses the same number both ways, and anything outside 0 to 2 becomes 2.
TEST_P(ParityTest, ShowsAndReadsTheParityCode) {
    EXPECT_EQ(ParityCodeToItem(GetParam().from), GetParam().to);
    EXPECT_EQ(ParityItemToCode(GetParam().from), GetParam().to);
}
INSTANTIATE_TEST_SUITE_P(Codes, ParityTest,
                         ::testing::Values(Mapping{0, 0}, Mapping{1, 1}, Mapping{2, 2},
                                           Mapping{3, 2}, Mapping{-1, 2}),
                         qvb::test::PrintedRowName());

}  // namespace
}  // namespace qvb
