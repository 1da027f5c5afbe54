#include "sim/sim_link.h"

namespace qvb::sim {

// Windows has no PTY: there the simulator serves the link over loopback TCP,
// or through a virtual COM port pair set up outside this program.
std::unique_ptr<SimLink> OpenPtyLink(const QString&, QString*, QString* error) {
    *error = QStringLiteral("--pty is not available on this platform; use --tcp-server");
    return nullptr;
}

}  // namespace qvb::sim
