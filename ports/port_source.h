#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace qvb {

// One serial device as the system reports it.
struct PortInfo {
    QString portName;
    QString description;
};

// Where the list of present serial ports comes from. The program asks the
// system; tests hand in the list they need.
class PortSource {
public:
    virtual ~PortSource() = default;
    virtual std::vector<PortInfo> ListPorts() const = 0;
};

// The system's serial ports (QSerialPortInfo) plus what the platform adds.
class SystemPortSource final : public PortSource {
public:
    std::vector<PortInfo> ListPorts() const override;
};

// Ports the platform lists besides QSerialPortInfo's: on Linux the device paths
// named in QVB_EXTRA_PORTS (colon-separated), so a simulator's PTY can be
// chosen; none on Windows. Defined once per platform.
std::vector<PortInfo> PlatformExtraPorts();

}  // namespace qvb
