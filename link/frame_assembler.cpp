#include "link/frame_assembler.h"

#include <algorithm>
#include <cstring>

namespace qvb::link {

FrameAssembler::Step FrameAssembler::Feed(std::span<const uint8_t> bytes) {
    int used = 0;
    while (used < static_cast<int>(bytes.size())) {
        const std::span<const uint8_t> rest = bytes.subspan(static_cast<size_t>(used));
        if (!inFrame_) {
            used += SeekStx(rest);
        } else if (count_ >= 4 && count_ < end_) {
            used += TakeBody(rest);
        } else {
            const Result result = TakeOne(rest.front());
            ++used;
            if (result != Result::None) {
                return {used, result};
            }
        }
    }
    return {used, Result::None};
}

// Everything up to the next STX is noise; the STX itself starts a frame.
int FrameAssembler::SeekStx(std::span<const uint8_t> bytes) {
    const void* stx = std::memchr(bytes.data(), kStx, bytes.size());
    if (stx == nullptr) {
        return static_cast<int>(bytes.size());
    }
    inFrame_ = true;
    buf_[0] = kStx;
    count_ = 1;
    end_ = kMaxFrameSize - 1;  // LEN not known yet
    return static_cast<int>(static_cast<const uint8_t*>(stx) - bytes.data()) + 1;
}

// The body between LEN and the CR position is data whatever it holds.
int FrameAssembler::TakeBody(std::span<const uint8_t> bytes) {
    const int n = std::min(end_ - count_, static_cast<int>(bytes.size()));
    std::memcpy(buf_.data() + count_, bytes.data(), static_cast<size_t>(n));
    count_ += n;
    return n;
}

// The header bytes before LEN is known, LEN itself, and the CR position.
FrameAssembler::Result FrameAssembler::TakeOne(uint8_t byte) {
    if (count_ == 3) {
        buf_[3] = byte;
        count_ = 4;
        end_ = byte + 6;
        return Result::None;
    }
    if (count_ == end_ && byte == kCr) {
        buf_[end_] = byte;
        inFrame_ = false;
        const bool good = FrameSum(buf_.data()) == buf_[end_ - 1] && buf_[end_ - 2] == kEtx;
        return good ? Result::Good : Result::Bad;
    }
    if (count_ > end_) {
        // The CR position held another byte: drop the frame and this byte.
        inFrame_ = false;
        return Result::None;
    }
    buf_[count_++] = byte;
    return Result::None;
}

}  // namespace qvb::link
