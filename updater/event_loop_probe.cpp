#include "updater/event_loop_probe.h"

#include <algorithm>

namespace qvb {

Q_LOGGING_CATEGORY(lcEventLoop, "qvb.probe", QtInfoMsg)

namespace {
// The finest a timer turns on every platform; a gap is read to this grain.
constexpr int kTurnMs = 1;
}  // namespace

EventLoopProbe* EventLoopProbe::StartIfAsked(QObject* owner) {
    if (!qEnvironmentVariableIsSet("QVB_EVENT_LOOP_PROBE")) {
        return nullptr;
    }
    bool number = false;
    const int floorMs = qEnvironmentVariableIntValue("QVB_EVENT_LOOP_PROBE", &number);
    return new EventLoopProbe(owner, number && floorMs > 0 ? floorMs : kDefaultReportFromMs);
}

EventLoopProbe::EventLoopProbe(QObject* owner, int reportFromMs)
    : QObject(owner), reportFromMs_(reportFromMs) {
    turn_.setTimerType(Qt::PreciseTimer);
    turn_.setInterval(kTurnMs);
    connect(&turn_, &QTimer::timeout, this, &EventLoopProbe::Turn);
    turn_.start();
    sinceTurn_.start();
}

EventLoopProbe::~EventLoopProbe() {
    Turn();  // a gap still open when the program ends counts too
    qCInfo(lcEventLoop, "largest event loop gap %lld ms", largestMs_);
}

void EventLoopProbe::Turn() {
    const qint64 gapMs = sinceTurn_.restart();
    largestMs_ = std::max(largestMs_, gapMs);
    if (gapMs >= reportFromMs_) {
        qCInfo(lcEventLoop, "event loop gap %lld ms", gapMs);
    }
}

}  // namespace qvb
