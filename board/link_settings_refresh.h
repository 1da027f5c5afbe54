#pragma once

#include "board/board_records.h"
#include "settings/settings.h"

namespace qvb {

// The PC side of a TCP link follows the board's network parameters, after
// the board check has read them and after the user has written new ones:
// TCPPort takes the board's TCP port, TCPServPort and TCPServAddr its server
// endpoint, the address in dotted form. fTCPServer stays the user's choice
// of role. What cannot carry a link keeps the value it replaces: a port 0,
// and an endpoint whose address is no host's (0.x.x.x, multicast, reserved
// or broadcast) or whose port is 0, as a pair, so that a half-set board never
// sends the next run to a mixed endpoint. The close saves the result.
void RefreshLinkSettings(const BoardNetworkParams& net, Settings& settings);

}  // namespace qvb
