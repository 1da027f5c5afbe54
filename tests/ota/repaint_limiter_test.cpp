#include "ota/repaint_limiter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <vector>

namespace qvb {
namespace {

constexpr int kIntervalMs = 100;

// Redraws with the value the view would show at that moment.
struct CountingView {
    int value = 0;
    std::vector<int> shown;
    RepaintLimiter limiter{kIntervalMs, [this] { shown.push_back(value); }};

    void Set(int v) {
        value = v;
        limiter.Changed();
    }
};

TEST(RepaintLimiterTest, TheFirstChangeIsDrawnAtOnce) {
    CountingView view;
    view.Set(1);
    EXPECT_EQ(view.shown, std::vector<int>{1});
}

// An uploader's pace: a change every millisecond for half a second. Ten
// redraws a second at most, and the last value is on screen in the end.
TEST(RepaintLimiterTest, AFloodOfChangesIsDrawnAtMostOncePerInterval) {
    CountingView view;
    QElapsedTimer clock;
    clock.start();
    int v = 0;
    while (clock.elapsed() < 500) {
        view.Set(++v);
        QTest::qWait(1);
    }
    const qint64 floodMs = clock.elapsed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.shown.back() == v; }, 2 * kIntervalMs));
    EXPECT_LE(static_cast<qint64>(view.shown.size()), floodMs / kIntervalMs + 2);
    EXPECT_GE(view.shown.size(), 3u);
}

TEST(RepaintLimiterTest, AQuietViewIsNotRedrawn) {
    CountingView view;
    view.Set(1);
    QTest::qWait(3 * kIntervalMs);
    EXPECT_EQ(view.shown.size(), 1u);
}

}  // namespace
}  // namespace qvb
