#pragma once

#include <QByteArray>

#include "espota/console.h"
#include "espota/options.h"

namespace qvb::espota {

// Runs one upload of image (already read from options.file): the invitation,
// the authentication, the board's connection back, the transfer and the
// verdict. Returns the process exit code: 0 success, 1 failure.
int Upload(const Options& options, const QByteArray& image, const Console& console);

}  // namespace qvb::espota
