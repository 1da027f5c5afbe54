#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

namespace qvb {

// "qvb.probe": what the event loop probe saw, for the benchmarks.
Q_DECLARE_LOGGING_CATEGORY(lcEventLoop)

// Measures how long the event loop goes without running, which is how long
// the window would not answer: a timer that fires on every turn of the loop
// (also inside the pumped waits) and the time between two turns. Every gap
// of at least the report floor is reported on "qvb.probe" as it ends, so that
// the line the program printed before it shows where it came from; the
// longest of the run is reported when the probe goes.
class EventLoopProbe final : public QObject {
public:
    // Starts a probe owned by owner when the environment variable
    // QVB_EVENT_LOOP_PROBE is set; its value is the report floor in
    // milliseconds (kDefaultReportFromMs when it is not a positive number).
    // Unset, nothing is created and nothing is spent.
    static EventLoopProbe* StartIfAsked(QObject* owner);

    static constexpr int kDefaultReportFromMs = 25;

    EventLoopProbe(QObject* owner, int reportFromMs);
    ~EventLoopProbe() override;

    qint64 LargestGapMs() const { return largestMs_; }

private:
    void Turn();

    QTimer turn_;
    QElapsedTimer sinceTurn_;
    qint64 largestMs_ = 0;
    int reportFromMs_;
};

}  // namespace qvb
