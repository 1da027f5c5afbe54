#pragma once

#include <functional>

#include "core/log_pane.h"

class QPlainTextEdit;

namespace qvb {

// The log pane over the main window's log view.
class PlainTextLogPane final : public LogPane {
public:
    explicit PlainTextLogPane(QPlainTextEdit* view) : view_(view) {}

    int LineCount() const override;
    void Clear() override;
    void AppendLine(const QString& text) override;

    // Also hands every line to `copy` (the session's log file), exactly as
    // the pane and its console mirror get it.
    void SetCopy(std::function<void(const QString&)> copy) { copy_ = std::move(copy); }

private:
    QPlainTextEdit* view_;
    std::function<void(const QString&)> copy_;
    bool empty_ = true;
};

}  // namespace qvb
