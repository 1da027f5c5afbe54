#include "app/parent_console.h"

#include <windows.h>

#include <cstdio>

namespace qvb {

bool AttachParentConsole() {
    // Output already redirected (to a file or a pipe) is kept as it is.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN) {
        return true;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        return false;
    }
    // The C runtime opened its streams before the console was there.
    return freopen("CONOUT$", "w", stdout) != nullptr && freopen("CONOUT$", "w", stderr) != nullptr;
}

}  // namespace qvb
