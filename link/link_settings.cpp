/*
 * Translates the stored settings into the LinkSettings value that the link engine takes.
 */
#include "link/link_settings.h"

#include "settings/settings.h"

namespace qvb::link {

LinkType LinkTypeFor(int useUsbSetting) {
    switch (useUsbSetting) {
        case kUseUsbSerial:
            return LinkType::Serial;
        case kUseUsbTcp:
            return LinkType::Tcp;
        // The value 1 also lands here and gives no link.
        default:
            return LinkType::None;
    }
}

LinkSettings LinkSettingsFrom(const Settings& s) {
    // Speed and parity stay raw codes, in the form BaudRateForSpeedCode and ParityForCode take; a
    // non-zero tcpServer selects the server role.
    return {.type = LinkTypeFor(s.linkTypeCode),
            .comPort = s.comPort,
            .comPortDevice = s.comPortDevice,
            .speedCode = s.comSpeedCode,
            .parityCode = s.parityCode,
            .tcpRole = s.tcpServer != 0 ? TcpRole::Server : TcpRole::Client,
            .readerAddress = s.readerAddress,
            .readerPort = s.readerPort,
            .listenPort = s.listenPort,
            .listen = {s.listenAddress, s.peerAddress}};
}

}  // namespace qvb::link
