#pragma once

#include <QObject>

#include <memory>

class QWidget;

namespace qvb {

class PortSource;

// Tells a window that the set of serial devices may have changed. On Windows
// it listens for WM_DEVICECHANGE / DBT_DEVNODES_CHANGED sent to the window;
// elsewhere it re-enumerates on a short timer and reports only when the set of
// ports differs from the last look. One file per platform defines it.
class DeviceChangeWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPollMs = 1000;

    DeviceChangeWatch(QWidget* window, const PortSource& source, int pollMs = kDefaultPollMs);
    ~DeviceChangeWatch() override;

signals:
    void DevicesChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qvb
