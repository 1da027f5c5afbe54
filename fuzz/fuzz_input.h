#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qvb::fuzz {

// Reads the fuzzer's bytes as a script: single control bytes and chunks of a
// length the script chose. Reads past the end give zeros and empty chunks.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
    QByteArray Chunk(size_t n) {
        n = std::min(n, size_ - pos_);
        QByteArray chunk(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(n));
        pos_ += n;
        return chunk;
    }
    QByteArray Rest() { return Chunk(size_ - pos_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// An invariant of the code under test; a broken one is a finding like a crash.
inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace qvb::fuzz
