#pragma once

#include <QString>

#include <functional>

#include "board/main_state.h"
#include "board/wait_dialog.h"
#include "core/deadline.h"
#include "core/host.h"
#include "core/log_pane.h"
#include "core/message_boxes.h"

namespace qvb {

// What the main window shows besides its log, as its operations reach it.
struct MainWindowUi {
    WaitDialogFactory* waitDialogs = nullptr;  // never null where an operation runs
    std::function<void(const QString&)> setStatusText;
    std::function<void(bool)> setEnabled;
    // The main window's 50 ms receive tick, for a link reopened late.
    std::function<void()> startReceiveTick = {};
};

// Everything the main window's operations share: time and waiting, the log,
// message boxes, the window's state and its visible parts. The link engine
// reaches the operations through their BoardRequests.
struct MainContext {
    Host& host;
    AppLog& log;
    MessageBoxes& boxes;
    MainState& state;
    MainWindowUi& ui;
    // The main window's own deadline, separate from the engine's.
    Deadline& deadline;
};

}  // namespace qvb
