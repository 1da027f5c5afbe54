#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "app/log/host.h"
#include "board/board_requests.h"
#include "board/wait_dialog.h"

namespace qvb {

// What the long operations show besides their wait dialog.
struct OperationUi {
    WaitDialogFactory& waitDialogs;
    std::function<void(const QString&)> setStatusText;
    std::function<void(bool)> setMainWindowEnabled;
};

// Finds out whether the board answers and brings it into USB mode (or only
// restarts it, USBchange = 0). usbModeRun: the user asked to run the board in
// USB mode (the COM port dialog's hidden box). The main window is left
// disabled; the caller enables it again.
bool CheckBoard(BoardRequests& board, Host& host, AppLog& log, MainState& state, OperationUi& ui,
                uint32_t timeoutMs, bool usbModeRun);

}  // namespace qvb
