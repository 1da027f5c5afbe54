#include "app/log/qt_host.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace qvb {

namespace {
// Longest a Pump blocks when nothing happens: short enough for millisecond
// deadlines to be noticed promptly, long enough that an idle wait costs no CPU.
constexpr int kPumpBlockMs = 10;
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
    // WaitForMoreEvents returns at once when events are pending and otherwise
    // sleeps in the event dispatcher; the wake timer caps that sleep.
    wake_.start(kPumpBlockMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake_.stop();
}

void QtHost::SleepMs(int ms) {
    const uint32_t start = TickMs();
    while (TickMs() - start < static_cast<uint32_t>(ms)) {
        Pump();
    }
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
