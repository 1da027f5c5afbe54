/*
 * Polls a PortSource on a timer and compares the ports found with the set from the previous look,
 * emitting DevicesChanged when the two differ. The first set is taken at construction, so ports
 * already present then raise no signal.
 */
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "ports/device_change_watch.h"
#include "ports/port_source.h"

namespace qvb {

namespace {
QSet<QString> PortKeys(const PortSource& source) {
    QSet<QString> names;
    for (const PortInfo& port : source.ListPorts()) {
        // The description is part of the key, so another device under the same port name counts as
        // a change.
        names.insert(port.portName + u'\n' + port.description);
    }
    return names;
}
}  // namespace

// No device-change message here: a cheap look at the port list every pollMs
// stands in for it.
struct DeviceChangeWatch::Impl {
    explicit Impl(const PortSource& source) : source(source), lastSeen(PortKeys(source)) {}

    // Held by reference, so the source must outlive this watch.
    const PortSource& source;
    QSet<QString> lastSeen;
    QTimer timer;
};

DeviceChangeWatch::DeviceChangeWatch(QWidget* window, const PortSource& source, int pollMs)
    : QObject(window), impl_(std::make_unique<Impl>(source)) {
    impl_->timer.setInterval(pollMs);
    connect(&impl_->timer, &QTimer::timeout, this, [this] {
        QSet<QString> now = PortKeys(impl_->source);
        if (now != impl_->lastSeen) {
            impl_->lastSeen = std::move(now);
            emit DevicesChanged();
        }
    });
    impl_->timer.start();
}

DeviceChangeWatch::~DeviceChangeWatch() = default;

}  // namespace qvb
