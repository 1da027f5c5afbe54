#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace qvb {

// Runs a start-up once, right after the watched window's first paint has
// been handled, so that the user sees the window before the start-up lists
// the ports and opens its dialogs. A call queued at the show runs before
// that paint, which waits for the window system. A window that is never
// painted (started minimized) starts up after fallbackMs all the same.
class StartAfterFirstPaint final : public QObject {
public:
    StartAfterFirstPaint(QWidget* window, std::function<void()> start, int fallbackMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> start_;
    QTimer timer_;
};

}  // namespace qvb
