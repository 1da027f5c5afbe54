/*
 * Checks that StartAfterFirstPaint runs its callback exactly once, set off by the window's first
 * paint or, if none comes, by a timeout. One test shows a window and counts its paints through an
 * event filter; the other never shows it. Both then keep waiting to catch a second start.
 */
#include "app/start_after_first_paint.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qvb {
namespace {

constexpr int kFallbackMs = 300;

// Counts the window's paints and what the start-up saw of them.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& window) { window.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // The event is passed on, so counting does not stop the window from painting.
        return QObject::eventFilter(watched, event);
    }
};

TEST(StartAfterFirstPaint, AShownWindowStartsOnceRightAfterItsFirstPaint) {
    QWidget window;
    window.resize(200, 100);
    PaintCounter counter(window);
    int starts = 0;
    int paintsSeenAtStart = -1;
    QElapsedTimer clock;
    clock.start();
    new StartAfterFirstPaint(
        &window,
        [&] {
            ++starts;
            paintsSeenAtStart = counter.paints;
        },
        kFallbackMs);
    window.show();
    EXPECT_EQ(starts, 0);  // not inside the show
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts > 0; }, 5000));
    EXPECT_GE(paintsSeenAtStart, 1);
    EXPECT_LT(clock.elapsed(), kFallbackMs);  // the paint, not the fallback, started it
    // Asks for another paint, then waits 400 ms against a fallback of 300, so a start from either
    // the later paint or a leftover timer would be counted.
    window.update();
    QTest::qWait(kFallbackMs + 100);
    EXPECT_EQ(starts, 1);
}

TEST(StartAfterFirstPaint, AWindowNeverPaintedStartsAfterTheFallback) {
    QWidget window;  // never shown, as a minimized start is never painted
    int starts = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 startedAtMs = -1;
    new StartAfterFirstPaint(
        &window,
        [&] {
            ++starts;
            startedAtMs = clock.elapsed();
        },
        kFallbackMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts > 0; }, 5000));
    // An earlier start would mean that something other than the timeout set it off.
    EXPECT_GE(startedAtMs, kFallbackMs);
    QTest::qWait(100);
    EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace qvb
