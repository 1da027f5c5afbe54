#pragma once

#include <cstdint>

#include "board/board_requests.h"
#include "board/main_context.h"

namespace qvb {

// Finds out whether the board answers and brings it into USB mode (or only
// restarts it, switchToUsbMode 0). usbModeRun: the user asked to run the board in
// USB mode (the COM port dialog's hidden box). The main window is left
// disabled; the caller enables it again.
bool CheckBoard(MainContext& ctx, BoardRequests& board, uint32_t timeoutMs, bool usbModeRun);

}  // namespace qvb
