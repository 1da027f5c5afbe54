#include "core/console_trace.h"

namespace qvb {

// Off unless enabled: a normal run prints nothing.
Q_LOGGING_CATEGORY(lcUserView, "qvb.user", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLinkSend, "qvb.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStartup, "qvb.startup", QtWarningMsg)

}  // namespace qvb
