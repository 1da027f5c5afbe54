/*
 * Builds outgoing frames and computes the checksum for them and for received ones.
 */
#include "link/frame.h"

#include <cassert>

namespace qvb::link {

uint8_t FrameSum(const uint8_t* frame) {
    // Four header bytes, the data and ETX: LEN 2 sums offsets 0 to 6.
    const int count = frame[3] + 5;
    unsigned sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += frame[i];
    }
    return static_cast<uint8_t>(sum);
}

QByteArray BuildFrame(uint8_t id, uint8_t cmd, const QByteArray& data) {
    assert(data.size() <= 255);
    QByteArray frame;
    frame.reserve(data.size() + kFrameOverhead);
    frame.append(static_cast<char>(kStx));
    frame.append(static_cast<char>(id));
    frame.append(static_cast<char>(cmd));
    frame.append(static_cast<char>(data.size()));
    frame.append(data);
    frame.append(static_cast<char>(kEtx));
    // ETX must already be in place, because the sum includes it.
    frame.append(static_cast<char>(FrameSum(frame)));
    frame.append(static_cast<char>(kCr));
    return frame;
}

}  // namespace qvb::link
