#pragma once

#include "espota/console.h"
#include "espota/options.h"

namespace qvb::espota {

// Runs one upload as the real uploader does (invitation, authentication,
// the board's connection back, the transfer, the verdict) and returns the
// process exit code: 0 success, 1 failure.
int Upload(const Options& options, const Console& console);

}  // namespace qvb::espota
