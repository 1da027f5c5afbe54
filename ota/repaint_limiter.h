#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace qvb {

// Lets a view follow values that change far faster than anyone can read
// (an uploader's dots come a thousand times a second): the view is redrawn
// at once when the last redraw is at least one interval old, otherwise once
// at the end of the interval, with whatever the values are by then. So the
// newest value is always shown, at most one interval late.
class RepaintLimiter {
public:
    RepaintLimiter(int intervalMs, std::function<void()> redraw);

    // The values changed; redraws now or schedules the one pending redraw.
    void Changed();

private:
    void Redraw();

    int intervalMs_;
    std::function<void()> redraw_;
    QElapsedTimer sinceRedraw_;
    QTimer pending_;
};

}  // namespace qvb
