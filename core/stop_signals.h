#pragma once

#include <functional>

namespace qvb {

// Calls onStop from the event loop each time the system asks the program to
// end: SIGTERM, SIGINT or SIGHUP; on Windows Ctrl+C, Ctrl+Break, the
// console's close, log-off and shut-down, and a WM_CLOSE posted to the main
// thread (QProcess::terminate). Needs the QCoreApplication; call it once,
// early.
void OnStopSignals(std::function<void()> onStop);

// A reader that goes away (`qvb-write-cli | head`) must not end the program
// before it has put the board's mode back: writes to a closed pipe then fail
// instead, and the output is dropped. Call it first thing in main.
void IgnoreClosedPipes();

}  // namespace qvb
