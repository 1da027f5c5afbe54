#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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
    // The waiting bytes from the read position up to the wrap, in place; the
    // rest (if any) comes after Skip.
    std::span<const uint8_t> Contiguous() const {
        const int end = write_ >= read_ ? write_ : kSize;
        return {buf_.data() + read_, static_cast<size_t>(end - read_)};
    }
    // Consumes n of the waiting bytes; n <= Waiting().
    void Skip(int n) { read_ = (read_ + n) % kSize; }
    void Reset() { write_ = read_ = 0; }

    int WritePos() const { return write_; }
    int ReadPos() const { return read_; }

private:
    std::array<uint8_t, kSize> buf_{};
    int write_ = 0;
    int read_ = 0;
};

}  // namespace qvb::link
