/*
 * Turns the board model's timed answers into host callbacks that hand the bytes to toPc when due.
 */
#include "sim/virtual_board.h"

namespace qvb::sim {

void VirtualBoard::Deliver(const std::vector<Output>& outputs) {
    const uint32_t now = host_.TickMs();
    for (const Output& o : outputs) {
        // The host takes a delay, so each absolute time is reduced by the one tick read above.
        host_.Schedule(o.atMs - now, [this, bytes = o.bytes] {
            if (toPc) {
                toPc(bytes);
            }
        });
    }
}

}  // namespace qvb::sim
