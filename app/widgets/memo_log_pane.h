#pragma once

#include "app/log/log_pane.h"

class QPlainTextEdit;

namespace qvb {

// The log pane over the main window's Memo1.
class MemoLogPane final : public LogPane {
public:
    explicit MemoLogPane(QPlainTextEdit* memo) : memo_(memo) {}

    int LineCount() const override;
    void Clear() override;
    void AppendLine(const QString& text) override;

private:
    QPlainTextEdit* memo_;
    bool empty_ = true;
};

}  // namespace qvb
