#pragma once

#include <cstdint>
#include <utility>

#include "espota/console.h"
#include "espota/options.h"

namespace qvb::espota {

// The transfer's progress as the public uploader prints it, driven by the
// bytes the board has acknowledged: "Uploading" and one dot per 1024 bytes
// (the last, partial kilobyte gets its dot once the board has taken it), or
// with -r the bar "\rUploading: [====    ] N% " ending in "Done...".
class ProgressPrinter {
public:
    ProgressPrinter(const Console& console, ProgressStyle style, int64_t imageSize);

    void Start();
    void Show(int64_t acknowledged);
    // Ends the progress line, whether or not the transfer got to its end.
    void End();

private:
    void ShowDots(int64_t acknowledged);
    void ShowBar(int64_t acknowledged);

    const Console& console_;
    ProgressStyle style_;
    int64_t imageSize_;
    int64_t dots_ = 0;
    std::pair<int, int> barShown_{-1, -1};  // blocks and percent last printed
    bool lineOpen_ = false;
};

}  // namespace qvb::espota
