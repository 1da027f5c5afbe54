#pragma once

#include <array>
#include <cstdint>

#include "link/frame.h"

namespace qvb::link {

// Byte-by-byte frame assembly as the reader protocol is received: wait for
// STX, take LEN at offset 3, end at the CR position. There is deliberately no
// resynchronisation on STX inside a frame: a 0x02 there is data, and a frame
// whose CR position holds another byte is dropped one byte later.
class FrameAssembler {
public:
    enum class Result { None, Good, Bad };

    Result Feed(uint8_t byte);
    // Drops a half-received frame.
    void Reset() { inFrame_ = false; }

    bool InFrame() const { return inFrame_; }
    // The frame just completed (Good or Bad): STX at 0, CR at End().
    const uint8_t* Frame() const { return buf_.data(); }
    int Count() const { return count_; }
    int End() const { return end_; }
    QByteArray FrameBytes() const {
        return QByteArray(reinterpret_cast<const char*>(buf_.data()), end_ + 1);
    }

private:
    std::array<uint8_t, kMaxFrameSize + 1> buf_{};
    bool inFrame_ = false;
    int count_ = 0;
    int end_ = 0;
};

}  // namespace qvb::link
