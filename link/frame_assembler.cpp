#include "link/frame_assembler.h"

namespace qvb::link {

FrameAssembler::Result FrameAssembler::Feed(uint8_t byte) {
    if (!inFrame_) {
        if (byte == kStx) {
            inFrame_ = true;
            buf_[0] = byte;
            count_ = 1;
            end_ = kMaxFrameSize - 1;  // LEN not known yet
        }
        return Result::None;
    }
    if (count_ == 3) {
        buf_[3] = byte;
        count_ = 4;
        end_ = byte + 6;
        return Result::None;
    }
    if (count_ == end_ && byte == kCr) {
        buf_[end_] = byte;
        count_ = end_;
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
