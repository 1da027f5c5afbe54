#pragma once

#include <QString>
#include <QStringList>

#include "board/main_state.h"
#include "core/host.h"
#include "core/message_boxes.h"
#include "ports/connect_at_startup.h"

namespace qvb {

// The start-up steps both programs take the same way, so that the window and
// the headless program find one settings file and build one kind of link.

// The file the Windows installer leaves beside the program it installs.
inline constexpr char kInstalledMarkerName[] = "qvb-installed.txt";

// The settings file: in "QVBVerUPTool" beside the program, or, where that
// folder cannot be made (an installed program's folder the user may not
// write), in the per-user folder that also receives the firmware image. An
// installed program (kInstalledMarkerName beside it) always uses the
// per-user folder: Program Files is not the user's to write, and an update
// or an uninstall replaces that folder but keeps the user's settings,
// history and session logs. The folder is created here.
QString SettingsPathFor(const QString& programPath);

// The same path, creating nothing (for --help).
QString SettingsPathShownFor(const QString& programPath);

// The program's state as its settings file gives it: paths, settings and the
// access point's password.
void LoadProgramState(MainState& state, const QString& programPath, const QString& iniPath);

// The window's arguments that are no option (a file dropped on the program,
// a shortcut's extra words): read before the window exists, they wait here
// until the start-up logs them (TakeIgnoredArguments empties the list).
void NoteIgnoredArguments(const QStringList& arguments);
QStringList TakeIgnoredArguments();

// Builds the link the settings describe, reporting on the given boxes and
// keeping its debug switches in the settings file.
EngineFactory MakeEngineFactory(Host& host, MessageBoxes& boxes, const QString& iniPath);

}  // namespace qvb
