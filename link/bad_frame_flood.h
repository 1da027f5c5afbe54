#pragma once

namespace qvb::link {

// Keeps a stream of bad frames (wrong SUM or ETX) from burying the user in
// message boxes and the log in lines. The first bad frame of a run gets the
// checksum-error box; the bad frames after it, also those that piled up while
// the box was open, are only counted, and each drain after the box logs the
// count of its own once. The run ends after kQuietDrains drains without a bad
// frame; the next bad frame gets a box again.
class BadFrameFlood {
public:
    // Drains (50 ms ticks) without a bad frame that end a run.
    static constexpr int kQuietDrains = 20;

    enum class Action { ShowBox, Count };

    Action Add();
    // The end of a drain: how many bad frames to log as counted now (0:
    // none). The drain that showed the box hands its count to the next one,
    // so that the headless program, whose box is a printed line, writes at
    // most one line per drain.
    int EndDrain();

private:
    bool inRun_ = false;
    bool boxThisDrain_ = false;
    bool badThisDrain_ = false;
    int quietDrains_ = 0;
    int counted_ = 0;
};

}  // namespace qvb::link
