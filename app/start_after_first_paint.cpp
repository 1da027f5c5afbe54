/*
 * One single-shot timer decides when the start-up runs: it is armed with the fallback delay, and a
 * paint seen by the event filter cuts the wait to zero.
 */
#include "app/start_after_first_paint.h"

#include <QEvent>
#include <QWidget>

namespace qvb {

StartAfterFirstPaint::StartAfterFirstPaint(QWidget* window, std::function<void()> start,
                                           int fallbackMs)
    : QObject(window), start_(std::move(start)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
    connect(&timer_, &QTimer::timeout, this, [this] {
        parent()->removeEventFilter(this);
        start_();
    });
    timer_.start(fallbackMs);
    window->installEventFilter(this);
}

bool StartAfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    // A fired timer is inactive, so paints during start_ cannot arm it again.
    if (event->type() == QEvent::Paint && timer_.isActive()) {
        timer_.start(0);  // after this paint has been handled
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qvb
