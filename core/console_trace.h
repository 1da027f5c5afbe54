#pragma once

#include <QLoggingCategory>

// Mirrors of what the program shows and sends, written to the console only
// when asked for, e.g. QT_LOGGING_RULES="qvb.user.info=true;qvb.link.info=true".
// Support reads them from a technician's run, and the end-to-end tests read
// the program's behaviour from outside through them.
namespace qvb {

// Log pane lines, message boxes and result pages, as the user saw them.
Q_DECLARE_LOGGING_CATEGORY(lcUserView)
// Every frame handed to the link, also when the port can no longer take it.
Q_DECLARE_LOGGING_CATEGORY(lcLinkSend)
// The first paint of the main window, for timing the start-up from outside.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

}  // namespace qvb
