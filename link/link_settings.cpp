#include "link/link_settings.h"

#include "settings/settings.h"

namespace qvb::link {

LinkType LinkTypeFor(int useUsbSetting) {
    switch (useUsbSetting) {
        case kUseUsbSerial:
            return LinkType::Serial;
        case kUseUsbTcp:
            return LinkType::Tcp;
        default:
            return LinkType::None;
    }
}

LinkSettings LinkSettingsFrom(const Settings& s) {
    return {.type = LinkTypeFor(s.UseUSB),
            .comPort = s.ComPort,
            .comPortDevice = s.ComPortName,
            .speedCode = s.ComSpeed,
            .parityCode = s.Parity,
            .tcpRole = s.fTCPServer != 0 ? TcpRole::Server : TcpRole::Client,
            .readerAddress = s.TCPServAddr,
            .readerPort = s.TCPServPort,
            .listenPort = s.TCPPort,
            .listen = {s.TCPListenAddr, s.TCPPeerAddr}};
}

}  // namespace qvb::link
