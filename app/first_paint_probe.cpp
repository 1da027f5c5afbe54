/*
 * Filters one window's events, logs its first paint and then detaches itself; returning false lets
 * the paint carry on to the window.
 */
#include "app/first_paint_probe.h"

#include <QEvent>

#include "core/console_trace.h"

namespace qvb {

FirstPaintProbe::FirstPaintProbe(QObject* window) : QObject(window) {
    window->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        qCInfo(lcStartup, "first window painted");
        watched->removeEventFilter(this);
    }
    return false;
}

}  // namespace qvb
