#include "espota/board_answers.h"

#include <algorithm>

namespace qvb::espota {
namespace {

constexpr int kLongestCountDigits = 4;  // kLargestRead has four

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void BoardAnswers::Feed(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (verdict_.isEmpty() && IsDigit(c)) {
            digits_ += c;
        } else {
            verdict_ += c;
        }
    }
    // A count is settled once four digits follow its start (or the verdict
    // has begun): nothing that arrives later can change where it ends. Those
    // still open are summed as they stand, so "14" now and "36" next counts
    // 14, then 1436.
    while (digits_.size() - settledAt_ >= kLongestCountDigits ||
           (VerdictStarted() && settledAt_ < digits_.size())) {
        int64_t count = 0;
        settledAt_ += CountAt(settledAt_, &count);
        settledSum_ += count;
    }
    acknowledged_ = std::max(acknowledged_, std::min(settledSum_ + SumOfTail(), imageSize_));
    if (BoardTookImage()) {
        acknowledged_ = imageSize_;  // the board checks the whole image before its "OK"
    }
}

// The longest run of up to four digits that one read can be: "14361436" is
// 1436 + 1436, "8001436" is 800 + 1436.
qsizetype BoardAnswers::CountAt(qsizetype at, int64_t* count) const {
    const qsizetype available = std::min<qsizetype>(kLongestCountDigits, digits_.size() - at);
    for (qsizetype length = available; length > 1; --length) {
        int64_t value = 0;
        for (qsizetype i = at; i < at + length; ++i) {
            value = value * 10 + (digits_[i] - '0');
        }
        if (value <= kLargestRead) {
            *count = value;
            return length;
        }
    }
    *count = digits_[at] - '0';
    return 1;
}

int64_t BoardAnswers::SumOfTail() const {
    int64_t sum = 0;
    for (qsizetype at = settledAt_; at < digits_.size();) {
        int64_t count = 0;
        at += CountAt(at, &count);
        sum += count;
    }
    return sum;
}

}  // namespace qvb::espota
