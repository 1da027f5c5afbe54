#pragma once

#include <functional>

namespace qvb {

// Calls onStop from the event loop each time the system asks the program to
// end: SIGTERM, SIGINT or SIGHUP; on Windows Ctrl+C, Ctrl+Break, the
// console's close, log-off and shut-down, and a WM_CLOSE posted to the main
// thread (QProcess::terminate). Needs the QCoreApplication; call it once,
// early.
void OnStopSignals(std::function<void()> onStop);

}  // namespace qvb
