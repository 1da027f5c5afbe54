/*
 * Pairs an elapsed-time clock with a single-shot timer; both the direct path and the timer end in
 * Redraw, which restarts the clock.
 */
#include "ota/repaint_limiter.h"

#include <utility>

namespace qvb {

RepaintLimiter::RepaintLimiter(int intervalMs, std::function<void()> redraw)
    : intervalMs_(intervalMs), redraw_(std::move(redraw)) {
    pending_.setSingleShot(true);
    QObject::connect(&pending_, &QTimer::timeout, [this] { Redraw(); });
}

void RepaintLimiter::Changed() {
    if (pending_.isActive()) {
        return;
    }
    // Until the first redraw the clock is invalid and the age counts as a full interval, so the
    // first change draws at once.
    const qint64 age = sinceRedraw_.isValid() ? sinceRedraw_.elapsed() : intervalMs_;
    if (age >= intervalMs_) {
        Redraw();
    } else {
        pending_.start(static_cast<int>(intervalMs_ - age));
    }
}

void RepaintLimiter::Redraw() {
    sinceRedraw_.start();
    redraw_();
}

}  // namespace qvb
