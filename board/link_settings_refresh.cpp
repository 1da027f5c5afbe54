/*
 * Carries the board's TCP port and server endpoint over into the PC's link settings, each only
 * when usable.
 */
#include "board/link_settings_refresh.h"

#include "core/byte_text.h"

namespace qvb {

namespace {

bool IsHostAddress(uint32_t address) {
    const uint32_t firstOctet = address >> 24;
    return firstOctet != 0 && firstOctet < 224;
}

}  // namespace

void RefreshLinkSettings(const BoardNetworkParams& net, Settings& settings) {
    if (net.TcpPort != 0) {
        settings.listenPort = net.TcpPort;
    }
    if (net.ServPort != 0 && IsHostAddress(net.ServAddr)) {
        settings.readerPort = net.ServPort;
        settings.readerAddress = DottedAddress(net.ServAddr);
    }
}

}  // namespace qvb
