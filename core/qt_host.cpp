#include "core/qt_host.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace qvb {

namespace {
// Longest a Pump blocks when nothing happens: one receive tick, the grain at
// which the link works anyway. Every wake-up costs a context switch, so a
// silent wait that woke every few milliseconds would burn a visible share of
// a core doing nothing.
constexpr int kPumpBlockMs = Host::kReceiveTickMs;
}  // namespace

QtHost::QtHost() {
    clock_.start();
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    receiveTick_.setInterval(kReceiveTickMs);
    receiveTick_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&receiveTick_, &QTimer::timeout, [this] {
        if (tick_) {
            tick_();
        }
    });
}

uint32_t QtHost::TickMs() {
    return static_cast<uint32_t>(clock_.elapsed());
}

void QtHost::Pump() {
    PumpAtMost(kPumpBlockMs);
}

void QtHost::ProcessPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::PumpAtMost(int ms) {
    // WaitForMoreEvents returns at once when events are pending and otherwise
    // sleeps in the event dispatcher. The running receive tick already ends
    // that sleep in time; only without it, or for a nearer end, does a wake
    // timer of our own cap it.
    const bool tickWakes = receiveTick_.isActive() && ms >= kReceiveTickMs;
    if (!tickWakes) {
        wake_.start(ms);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake_.stop();
}

void QtHost::SleepMs(int ms) {
    const uint32_t start = TickMs();
    for (uint32_t slept = 0; slept < static_cast<uint32_t>(ms); slept = TickMs() - start) {
        PumpAtMost(ms - static_cast<int>(slept));
    }
}

void QtHost::HoldMs(int ms) {
    QThread::msleep(static_cast<unsigned long>(std::max(ms, 0)));
}

void QtHost::StartReceiveTick(std::function<void()> tick) {
    tick_ = std::move(tick);
    receiveTick_.start();
}

void QtHost::StopReceiveTick() {
    receiveTick_.stop();
    tick_ = nullptr;
}

bool QtHost::ReceiveTickRunning() const {
    return receiveTick_.isActive();
}

}  // namespace qvb
