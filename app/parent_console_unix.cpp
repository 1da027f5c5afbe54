#include "app/parent_console.h"

namespace qvb {

// Standard output and error are whatever the parent gave; a program started
// without a terminal writes where it was pointed, as any Unix program does.
bool AttachParentConsole() {
    return true;
}

}  // namespace qvb
