#include "ports/port_source.h"

namespace qvb {

// SetupAPI, behind QSerialPortInfo, already lists every COM port Windows knows.
std::vector<PortInfo> PlatformExtraPorts() {
    return {};
}

}  // namespace qvb
