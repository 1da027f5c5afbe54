#pragma once

namespace qvb::sim {

// Makes SIGTERM/SIGINT (Ctrl+C / console close on Windows) end the event loop
// of the running QCoreApplication, so the program stops cleanly with exit code 0.
void QuitOnStopSignals();

}  // namespace qvb::sim
