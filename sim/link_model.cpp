#include "sim/link_model.h"

#include <algorithm>

namespace qvb::sim {
namespace {

constexpr int64_t kUsPerSecond = 1'000'000;
constexpr int64_t kBitsPerByte = 8;

// Time to move `bytes` at `kbps` kilobits per second, rounded up to the microsecond.
int64_t DurationUs(int64_t bytes, int64_t kbps) {
    const int64_t numerator = bytes * kBitsPerByte * kUsPerSecond;
    const int64_t denominator = kbps * 1000;
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

LinkModel::LinkModel(const LinkKnobs& knobs, int64_t imageBytes)
    : knobs_(knobs), imageBytes_(imageBytes), oneWayUs_(knobs.rttUs / 2) {}

int64_t LinkModel::SendRoom(int64_t nowUs) const {
    // The window the PC knows of: what the board had read half a round trip ago.
    const auto known =
        std::upper_bound(reads_.begin(), reads_.end(), nowUs - oneWayUs_,
                         [](int64_t atUs, const ReadMark& mark) { return atUs < mark.atUs; });
    const int64_t readKnown = known == reads_.begin() ? 0 : std::prev(known)->readTotal;
    return std::max<int64_t>(0, readKnown + knobs_.windowBytes - sent_);
}

void LinkModel::Send(int64_t bytes, int64_t nowUs) {
    while (bytes > 0) {
        const int64_t piece = std::min(bytes, knobs_.segmentBytes);
        linkFreeUs_ = std::max(nowUs, linkFreeUs_) + TransmitUs(piece);
        sent_ += piece;
        inFlight_.push_back({linkFreeUs_ + oneWayUs_, sent_});
        bytes -= piece;
    }
}

std::vector<BoardRead> LinkModel::Advance(int64_t nowUs) {
    std::vector<BoardRead> done;
    for (auto at = NextReadUs(); at && *at <= nowUs; at = NextReadUs()) {
        done.push_back(ReadAt(*at));
    }
    return done;
}

std::optional<int64_t> LinkModel::NextChangeUs(int64_t nowUs) const {
    std::optional<int64_t> next = NextReadUs();
    const auto opening =
        std::upper_bound(reads_.begin(), reads_.end(), nowUs - oneWayUs_,
                         [](int64_t atUs, const ReadMark& mark) { return atUs < mark.atUs; });
    if (opening != reads_.end()) {
        const int64_t opensUs = opening->atUs + oneWayUs_;
        next = next ? std::min(*next, opensUs) : opensUs;
    }
    return next;
}

int64_t LinkModel::TransmitUs(int64_t bytes) const {
    return DurationUs(bytes, knobs_.linkRateKbps);
}

int64_t LinkModel::FlashUs(int64_t bytes) const {
    return DurationUs(bytes, knobs_.flashRateKbps);
}

std::optional<int64_t> LinkModel::NextReadUs() const {
    if (inFlight_.empty()) {
        return std::nullopt;
    }
    return std::max(boardFreeUs_, inFlight_.front().arrivalUs);
}

int64_t LinkModel::ArrivedBy(int64_t atUs) const {
    int64_t arrived = read_;
    for (const Segment& s : inFlight_) {
        if (s.arrivalUs > atUs) {
            break;
        }
        arrived = s.endOffset;
    }
    return arrived;
}

// The board's loop: read what is there (up to its buffer), hand it to the
// updater, which writes every full sector (and the last, partial one) to
// flash before the loop answers and reads again.
BoardRead LinkModel::ReadAt(int64_t atUs) {
    const int64_t bytes = std::min(ArrivedBy(atUs) - read_, knobs_.readBytes);
    read_ += bytes;
    while (!inFlight_.empty() && inFlight_.front().endOffset <= read_) {
        inFlight_.pop_front();
    }
    sectorFill_ += bytes;
    int64_t flashBytes = sectorFill_ / knobs_.sectorBytes * knobs_.sectorBytes;
    sectorFill_ -= flashBytes;
    if (read_ >= imageBytes_) {
        flashBytes += sectorFill_;
        sectorFill_ = 0;
    }
    boardFreeUs_ = atUs + FlashUs(flashBytes);
    reads_.push_back({atUs, read_});
    return {bytes, atUs, AtPc(boardFreeUs_)};
}

}  // namespace qvb::sim
