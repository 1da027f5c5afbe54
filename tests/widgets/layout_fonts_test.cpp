// The faces a layout font tries, in order: the described face, its English
// name, the Japanese faces of Windows, then Linux's stand-ins. A Chinese face
// must never be reached for a Japanese glyph on Windows.
#include "widgets/layout_fonts.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/row_name.h"

namespace qvb {
namespace {

struct FamilyCase {
    const char* name;
    const char* family;
    QStringList expected;
};

// GoogleTest finds this overload by its argument's namespace and prints the row by name, where it
// would otherwise dump the struct's bytes.
void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutFontFamiliesTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(LayoutFontFamiliesTest, TriesTheDescribedFaceThenJapaneseFaces) {
    const FamilyCase& c = GetParam();
    const QFont font = LayoutFont(QString::fromUtf8(c.family), 13);
    // The whole list is compared, so a face too many or in the wrong place fails as well as a
    // missing one.
    EXPECT_EQ(font.families(), c.expected);
    EXPECT_EQ(font.pixelSize(), 13);
}

// The rows differ in what joins the shared faces. Tahoma gets nothing extra; both Gothic faces get
// "MS Gothic" and a Mono face ahead of Noto Sans; Mincho gets "MS Mincho" and a Serif face there.
INSTANTIATE_TEST_SUITE_P(
    DescribedFaces, LayoutFontFamiliesTest,
    ::testing::Values(FamilyCase{"Tahoma",
                                 "Tahoma",
                                 {"Tahoma", "Yu Gothic UI", "Meiryo UI", "Noto Sans CJK JP",
                                  "Sans Serif"}},
                      FamilyCase{"MsGothic",
                                 "ＭＳ ゴシック",
                                 {"ＭＳ ゴシック", "MS Gothic", "Yu Gothic UI", "Meiryo UI",
                                  "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "Sans Serif"}},
                      FamilyCase{"MsPGothic",
                                 "ＭＳ Ｐゴシック",
                                 {"ＭＳ Ｐゴシック", "MS Gothic", "Yu Gothic UI", "Meiryo UI",
                                  "Noto Sans Mono CJK JP", "Noto Sans CJK JP", "Sans Serif"}},
                      FamilyCase{"MsMincho",
                                 "ＭＳ 明朝",
                                 {"ＭＳ 明朝", "MS Mincho", "Yu Gothic UI", "Meiryo UI",
                                  "Noto Serif CJK JP", "Noto Sans CJK JP", "Sans Serif"}}),
    test::PrintedRowName());

// The font's own order is kept and a face it already has is not added again: with Meiryo UI in
// second place only Yu Gothic UI and Noto Sans CJK JP follow. Unlike a layout font's list, this
// one does not end in Sans Serif.
TEST(WithJapaneseFallbacksTest, AddsTheJapaneseFacesAfterTheFontsOwnOnce) {
    QFont font;
    font.setFamilies({"Segoe UI", "Meiryo UI"});
    EXPECT_EQ(WithJapaneseFallbacks(font).families(),
              QStringList({"Segoe UI", "Meiryo UI", "Yu Gothic UI", "Noto Sans CJK JP"}));
    EXPECT_EQ(WithJapaneseFallbacks(QFont("Segoe UI")).families(),
              QStringList({"Segoe UI", "Yu Gothic UI", "Meiryo UI", "Noto Sans CJK JP"}));
}

}  // namespace
}  // namespace qvb
