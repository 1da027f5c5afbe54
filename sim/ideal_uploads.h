#pragma once

#include <cstdint>

#include "sim/link_model.h"

namespace qvb::sim {

// What an uploader with no cost of its own takes over the link model, from
// its first byte to the board's last answer at the PC, in microseconds: the
// yardsticks a real uploader is measured against.

// Sends `chunkBytes`, waits for the board's answers to it, sends the next.
int64_t LockStepUploadUs(const LinkKnobs& knobs, int64_t size, int64_t chunkBytes);
// Keeps as many bytes on the way as the board's window lets it.
int64_t StreamingUploadUs(const LinkKnobs& knobs, int64_t size);

}  // namespace qvb::sim
