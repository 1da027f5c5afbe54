#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/frame.h"

namespace qvb::link {

// Frame assembly as the reader protocol is received: wait for STX, take LEN
// at offset 3, end at the CR position. There is deliberately no
// resynchronisation on STX inside a frame: a 0x02 there is data, and a frame
// whose CR position holds another byte is dropped one byte later.
class FrameAssembler {
public:
    enum class Result { None, Good, Bad };
    struct Step {
        int used;  // bytes taken from the front of the input
        Result result;
    };

    // Takes bytes until a frame completes (Good or Bad, its last byte being
    // the last one used) or the input ends. Runs of bytes outside frames and
    // inside a frame's body are taken whole, so a busy link costs little.
    Step Feed(std::span<const uint8_t> bytes);
    Result Feed(uint8_t byte) { return Feed(std::span<const uint8_t>(&byte, 1)).result; }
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
    int SeekStx(std::span<const uint8_t> bytes);
    int TakeBody(std::span<const uint8_t> bytes);
    Result TakeOne(uint8_t byte);

    std::array<uint8_t, kMaxFrameSize + 1> buf_{};
    bool inFrame_ = false;
    int count_ = 0;
    int end_ = 0;
};

}  // namespace qvb::link
