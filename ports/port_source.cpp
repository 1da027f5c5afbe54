/*
 * Builds the port list afresh on each call, Qt's ports first and the platform's extras after them;
 * a port in both appears twice.
 */
#include "ports/port_source.h"

#include <QSerialPortInfo>

namespace qvb {

std::vector<PortInfo> SystemPortSource::ListPorts() const {
    std::vector<PortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({info.portName(), info.description()});
    }
    for (PortInfo& extra : PlatformExtraPorts()) {
        ports.push_back(std::move(extra));
    }
    return ports;
}

}  // namespace qvb
