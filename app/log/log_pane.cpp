/*
 * Drops log lines that the diagnostic flag holds back, and empties a full pane before adding the
 * next.
 */
#include "app/log/log_pane.h"

namespace qvb {

void AppendBounded(LogPane& pane, const QString& text) {
    if (pane.LineCount() >= kLogPaneMaxLines) {
        pane.Clear();
    }
    pane.AppendLine(text);
}

void AppLog::WriteLog(const QString& text, int always) {
    if (pane_ && (fDiagLog != 0 || always != 0)) {
        AppendBounded(*pane_, text);
    }
}

}  // namespace qvb
