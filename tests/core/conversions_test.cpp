/*
 * Checks the small text conversions one by one: COM port names to numbers and back, the ASCII test
 * for paths, hex output, bytes to text and dotted addresses. The functions are called directly and
 * share no state.
 */
#include "core/ascii_path.h"
#include "core/byte_text.h"
#include "core/com_port_names.h"

#include <gtest/gtest.h>
#include "tests/support/row_name.h"

namespace qvb {
namespace {

TEST(ComNames, ConvertBothWays) {
    EXPECT_EQ(ComNameToNumber("COM12"), 12);
    EXPECT_EQ(ComNameToNumber("COM3"), 3);
    EXPECT_EQ(ComNumberToName(3), "COM3");
    EXPECT_EQ(ComNumberToName(100), "COM100");
}

TEST(ComNames, ARestThatIsNoNumberRaisesTheConversionError) {
    EXPECT_THROW(ComNameToNumber("/dev/pts/3"), ConversionError);
    // A missing number and one with a letter after it both throw. Neither may come back as 0 or as
    // 1.
    EXPECT_THROW(ComNameToNumber("COM"), ConversionError);
    EXPECT_THROW(ComNameToNumber("COM1x"), ConversionError);
}

struct PathCase {
    const char* path;
    bool ascii;
};

// gtest finds PrintTo through the namespace of its argument, so it has to stay beside PathCase.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.path;
}

class IsAsciiPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(IsAsciiPathTest, RefusesMultiByteCharacters) {
    EXPECT_EQ(IsAsciiPath(QString::fromUtf8(GetParam().path)), GetParam().ascii);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IsAsciiPathTest,
    ::testing::Values(PathCase{"", true},
                      PathCase{"C:\\Program Files (x86)\\QVB-1.0_a~b!\\x.exe", true},
                      PathCase{"/opt/qvb updater/bin/qvb-updater", true},
                      PathCase{"C:\\ツール\\x.exe", false}, PathCase{"/home/技術/qvb", false}),
    qvb::test::PrintedRowName());

TEST(HexDump, TwoUpperCaseDigitsAndASpacePerByte) {
    // The space after the last byte belongs to the format, and callers that compare dumps must
    // expect it.
    EXPECT_EQ(HexDump(QByteArray::fromHex("020045010A03550D")), "02 00 45 01 0A 03 55 0D ");
    EXPECT_EQ(HexDump({}), "");
    EXPECT_EQ(HexByte(0xAB), "AB");
}

TEST(BytesToText, EachByteIsOneCharacter) {
    // 0xE9 alone is not valid UTF-8. It must become the character with that same value, not a
    // replacement character.
    const QString text = BytesToText(QByteArray("MX-RT01\xE9", 8));
    ASSERT_EQ(text.size(), 8);
    EXPECT_EQ(text.at(7).unicode(), 0xE9);
}

TEST(DottedAddress, MostSignificantByteFirst) {
    EXPECT_EQ(DottedAddress(0xC0A80401), "192.168.4.1");
    EXPECT_EQ(DottedAddress(0), "0.0.0.0");
}

}  // namespace
}  // namespace qvb
