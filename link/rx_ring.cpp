/*
 * Stores received chunks in the ring, whole or not at all.
 */
#include "link/rx_ring.h"

#include <algorithm>
#include <cstring>

namespace qvb::link {

bool RxRing::Enqueue(const uint8_t* data, int n) {
    if (n <= 0) {
        return true;
    }
    if (n > Free()) {
        return false;
    }
    const int first = std::min(n, kSize - write_);
    std::memcpy(buf_.data() + write_, data, static_cast<size_t>(first));
    // Copies zero bytes without a wrap. From write_ 16380, 10 bytes split into 4 and 6, leaving
    // write_ at 6.
    std::memcpy(buf_.data(), data + first, static_cast<size_t>(n - first));
    write_ = (write_ + n) % kSize;
    return true;
}

}  // namespace qvb::link
