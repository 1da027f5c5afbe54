#pragma once

#include <QByteArray>

#include <cstdint>

namespace qvb::espota {

// The board's side of the transfer, as it arrives: for each read of the
// stream the count of bytes it took, in ASCII decimal with no separator (so
// counts run together when they cross the link in one piece), and at the end
// its verdict: "OK", or an error text ending in CR LF.
class BoardAnswers {
public:
    // A board reads at most one TCP segment's worth at a time, so no count
    // is larger than this: that is what tells "14361436" apart as two reads.
    static constexpr int kLargestRead = 1460;

    explicit BoardAnswers(int64_t imageSize) : imageSize_(imageSize) {}

    void Feed(const QByteArray& bytes);

    // The bytes the board has acknowledged, never more than the image and
    // never fewer than shown before.
    int64_t Acknowledged() const { return acknowledged_; }
    // Text after the counts: the verdict, or the start of it.
    const QByteArray& Verdict() const { return verdict_; }
    bool VerdictStarted() const { return !verdict_.isEmpty(); }
    // The uploader counts the upload good when the verdict holds "OK".
    bool BoardTookImage() const { return verdict_.contains("OK"); }

private:
    // Takes the count that starts at `at` in digits_; returns its length.
    qsizetype CountAt(qsizetype at, int64_t* count) const;
    int64_t SumOfTail() const;

    int64_t imageSize_;
    QByteArray digits_;        // the counts, as received
    qsizetype settledAt_ = 0;  // digits_ before this are counted for good
    int64_t settledSum_ = 0;
    QByteArray verdict_;
    int64_t acknowledged_ = 0;
};

}  // namespace qvb::espota
