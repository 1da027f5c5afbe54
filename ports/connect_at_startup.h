#pragma once

#include <functional>
#include <memory>

#include "board/board_requests.h"
#include "board/main_context.h"
#include "link/link_engine.h"
#include "ports/com_port_dialog.h"
#include "ports/port_source.h"

namespace qvb {

// Creates the link engine from the settings on the main window's log pane.
using EngineFactory =
    std::function<std::unique_ptr<link::LinkEngine>(const Settings& settings, LogPane* logPane)>;

struct StartupConnection {
    ComPortDialog& dialog;
    const PortSource& ports;
    EngineFactory makeEngine;
    LogPane* logPane = nullptr;
    // Holds the engine for the rest of the run (the main window owns it).
    std::unique_ptr<link::LinkEngine>& engine;
    // Asks the main window to close through its normal close path.
    std::function<void()> requestClose;
};

enum class BoardSearch { Found, NotFound };

// The user confirms the port and speed, the engine opens it into
// connection.engine, and the board check runs, with the USB-mode offer when
// the board stays silent.
BoardSearch ConnectAtStartup(MainContext& ctx, BoardRequests& board, StartupConnection& connection);

// The port the settings name: the kept device name, else COMn.
QString StoredPortName(const Settings& settings);

// Whether a listed port is that one (Windows port names ignore case, device
// paths do not).
bool IsStoredPort(const QString& portName, const Settings& settings);

// The port of a list entry ("COM12(USB Serial Device)" -> "COM12").
QString EntryPortName(const QString& entryText);

}  // namespace qvb
