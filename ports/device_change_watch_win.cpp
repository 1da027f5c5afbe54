#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QWidget>

#include <windows.h>

#include <dbt.h>

#include "ports/device_change_watch.h"

namespace qvb {

// Windows broadcasts WM_DEVICECHANGE to every top-level window; only the
// watched window's DBT_DEVNODES_CHANGED counts, so two open windows do not
// refill twice. Arrival, removal and the other events are ignored.
struct DeviceChangeWatch::Impl final : QAbstractNativeEventFilter {
    Impl(DeviceChangeWatch* owner, QWidget* window) : owner(owner), window(window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG") {
            return false;
        }
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_DEVICECHANGE && msg->wParam == DBT_DEVNODES_CHANGED &&
            msg->hwnd == reinterpret_cast<HWND>(window->winId())) {
            emit owner->DevicesChanged();
        }
        return false;
    }

    DeviceChangeWatch* owner;
    QWidget* window;
};

DeviceChangeWatch::DeviceChangeWatch(QWidget* window, const PortSource&, int)
    : QObject(window), impl_(std::make_unique<Impl>(this, window)) {
    QAbstractEventDispatcher::instance()->installNativeEventFilter(impl_.get());
}

DeviceChangeWatch::~DeviceChangeWatch() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->removeNativeEventFilter(impl_.get());
    }
}

}  // namespace qvb
