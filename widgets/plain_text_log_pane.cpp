#include "widgets/plain_text_log_pane.h"

#include <QPlainTextEdit>

#include "core/console_trace.h"

namespace qvb {

int PlainTextLogPane::LineCount() const {
    return empty_ ? 0 : view_->document()->blockCount();
}

void PlainTextLogPane::Clear() {
    view_->clear();
    empty_ = true;
}

void PlainTextLogPane::AppendLine(const QString& text) {
    qCInfo(lcUserView).noquote() << "log:" << text;
    if (copy_) {
        copy_(text);
    }
    // An empty document already has one empty block: the first line fills it.
    if (empty_) {
        view_->setPlainText(text);
        empty_ = false;
    } else {
        view_->appendPlainText(text);
    }
    view_->moveCursor(QTextCursor::End);
}

}  // namespace qvb
