#pragma once

#include "sim/espota_console.h"
#include "sim/espota_options.h"

namespace qvb::sim::espota {

// Runs one upload as the real uploader does (invitation, authentication,
// the board's connection back, the transfer, the verdict) and returns the
// process exit code: 0 success, 1 failure.
int Upload(const Options& options, const Console& console);

}  // namespace qvb::sim::espota
