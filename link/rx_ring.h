#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvb::link {

// The receive ring between the receive events (which only copy bytes in) and
// the 50 ms drain that assembles frames. Read == Write means empty, so at most
// kSize - 1 bytes can wait at once.
class RxRing {
public:
    static constexpr int kSize = 16384;

    // Copies a chunk in, wrapping at the end. A chunk that does not fit into the
    // free space is refused whole (false): overwriting unread bytes would make
    // the ring look nearly empty and splice old and new bytes into false frames.
    bool Enqueue(const uint8_t* data, int n);
    int Waiting() const { return (write_ - read_ + kSize) % kSize; }
    int Free() const { return kSize - 1 - Waiting(); }
    // Next waiting byte; only call while Waiting() > 0.
    uint8_t Take() {
        const uint8_t byte = buf_[static_cast<size_t>(read_)];
        if (++read_ == kSize) {
            read_ = 0;
        }
        return byte;
    }
    void Reset() { write_ = read_ = 0; }

    int WritePos() const { return write_; }
    int ReadPos() const { return read_; }

private:
    std::array<uint8_t, kSize> buf_{};
    int write_ = 0;
    int read_ = 0;
};

}  // namespace qvb::link
