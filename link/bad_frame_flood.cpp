/*
 * Add sorts each bad frame into box or count, and EndDrain then clears the per-drain flags and
 * ends a quiet run.
 */
#include "link/bad_frame_flood.h"

#include <utility>

namespace qvb::link {

BadFrameFlood::Action BadFrameFlood::Add() {
    badThisDrain_ = true;
    if (!inRun_) {
        inRun_ = true;
        boxThisDrain_ = true;
        return Action::ShowBox;
    }
    ++counted_;
    return Action::Count;
}

int BadFrameFlood::EndDrain() {
    const bool boxShown = std::exchange(boxThisDrain_, false);
    if (std::exchange(badThisDrain_, false)) {
        // Starting over here means the quiet drains must be consecutive.
        quietDrains_ = 0;
    } else if (inRun_ && ++quietDrains_ >= kQuietDrains) {
        inRun_ = false;
    }
    return boxShown ? 0 : std::exchange(counted_, 0);
}

}  // namespace qvb::link
