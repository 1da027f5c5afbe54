#pragma once

namespace qvb {

// Processor time (user + system) this process has used so far, in seconds.
// Children are not counted: a child the process waits for pays its own way.
// (std::clock is no help: on Windows it counts wall time.)
double ProcessCpuSeconds();

}  // namespace qvb
