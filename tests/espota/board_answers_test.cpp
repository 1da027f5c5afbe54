/*
 * Checks how the bytes coming back from the board are split into a running total and a closing
 * verdict text. The table feeds its reads in order into a fresh BoardAnswers for a 10000-byte
 * image and compares the end state. The two tests after it look between reads, where a count or
 * the verdict is still incomplete.
 */
#include <gtest/gtest.h>

#include "espota/board_answers.h"

namespace qvb::espota {
namespace {

struct AnswersCase {
    const char* name;
    std::vector<QByteArray> reads;  // as they came off the link
    int64_t acknowledged;
    QByteArray verdict;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const AnswersCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int64_t kImageBytes = 10000;

class BoardAnswersTest : public ::testing::TestWithParam<AnswersCase> {};

TEST_P(BoardAnswersTest, CountsWhatTheBoardTookAndKeepsItsVerdict) {
    BoardAnswers answers(kImageBytes);
    for (const QByteArray& read : GetParam().reads) {
        answers.Feed(read);
    }
    EXPECT_EQ(answers.Acknowledged(), GetParam().acknowledged);
    EXPECT_EQ(answers.Verdict(), GetParam().verdict);
}

// Counts arrive without a separator: "8001436" is 800 + 1436 = 2236. With "520OK" the counts add
// up to only 1956, yet OK raises the total to the full 10000. Seven counts of 1436 would already
// make 10052, so the last case stops at the image size.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardAnswersTest,
    ::testing::Values(
        AnswersCase{"one_count", {"1436"}, 1436, ""},
        AnswersCase{"counts_run_together", {"143614361436"}, 4308, ""},
        AnswersCase{"short_read_then_full", {"8001436"}, 2236, ""},
        AnswersCase{"count_cut_by_the_link", {"14", "36"}, 1436, ""},
        AnswersCase{"lock_step_kilobytes", {"1024", "1024", "1024"}, 3072, ""},
        AnswersCase{"last_count_and_ok_together", {"1436", "520OK"}, kImageBytes, "OK"},
        AnswersCase{"error_text", {"1436", "MD5 Check Failed\r\n"}, 1436, "MD5 Check Failed\r\n"},
        AnswersCase{
            "digits_after_the_verdict_are_its_text", {"Aborted 12\r\n"}, 0, "Aborted 12\r\n"},
        AnswersCase{
            "never_more_than_the_image", {"1436143614361436143614361436143614"}, kImageBytes, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardAnswers, ACountCutByTheLinkNeverShowsLessThanBefore) {
    BoardAnswers answers(kImageBytes);
    answers.Feed("1436100");  // 1436 + 100 so far, or 1436 + 1001... once more comes
    const int64_t before = answers.Acknowledged();
    answers.Feed("1");
    EXPECT_GE(answers.Acknowledged(), before);
}

TEST(BoardAnswers, OkMeansTheBoardTookTheImage) {
    BoardAnswers answers(kImageBytes);
    answers.Feed("1436");
    EXPECT_FALSE(answers.BoardTookImage());
    answers.Feed("O");
    EXPECT_TRUE(answers.VerdictStarted());
    // The first letter starts the verdict, but only the complete OK means success.
    EXPECT_FALSE(answers.BoardTookImage());
    answers.Feed("K");
    EXPECT_TRUE(answers.BoardTookImage());
    EXPECT_EQ(answers.Acknowledged(), kImageBytes);
}

}  // namespace
}  // namespace qvb::espota
