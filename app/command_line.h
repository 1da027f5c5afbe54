#pragma once

#include <QStringList>

#include <optional>

namespace qvb {

struct CommandLine {
    // Only the test set-ups pass this: a write of the generated test image
    // then needs no confirmation.
    bool acceptTestFirmware = false;
    // The headless front end's answers to the network check before the
    // upload: leave it out, or go on after a finding that makes the upload
    // fail (the safe default stops there).
    bool skipNetworkCheck = false;
    bool continueDespiteNetworkFindings = false;
};

// Reads the program's options. --version prints the embedded firmware's
// version and SHA-256 and gives nothing: the program then ends. Options it
// does not know are ignored, as the program always has.
std::optional<CommandLine> ReadCommandLine(const QStringList& arguments);

}  // namespace qvb
