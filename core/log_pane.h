#pragma once

#include <QString>
#include <QStringList>

namespace qvb {

// The log pane as the logic sees it: the main window's log view in the program, a
// plain list in tests and in the command-line driver.
class LogPane {
public:
    virtual ~LogPane() = default;
    virtual int LineCount() const = 0;
    virtual void Clear() = 0;
    virtual void AppendLine(const QString& text) = 0;
};

class MemoryLogPane final : public LogPane {
public:
    int LineCount() const override { return static_cast<int>(lines_.size()); }
    void Clear() override { lines_.clear(); }
    void AppendLine(const QString& text) override { lines_.append(text); }
    const QStringList& Lines() const { return lines_; }

private:
    QStringList lines_;
};

// The pane is a plain reset at this many lines, not a scrolling window.
inline constexpr int kLogPaneMaxLines = 2000;

// Appends one line, emptying the pane first when it already holds the maximum.
void AppendBounded(LogPane& pane, const QString& text);

// A log line's text with every control character (C0, DEL, C1, the Unicode
// line and paragraph separators, the marks and overrides of the writing
// direction) written as an escape: "\r", "\n", "\t" or "\xHH" / "\uHHHH".
// Texts from the board reach the log inside program lines; a CR or LF among
// them must not start a line that looks like the program's, nor a direction
// override show the line's text in another order than it has.
QString EscapeControlCharacters(const QString& text);

// Whether a log line is shown always or only while diagnostic logging is on.
enum class LogLine { Always, Diagnostic };

// The main window's log: always-shown lines and diagnostic lines, the latter
// only while fDiagLog is on. Every line is written escaped
// (EscapeControlCharacters): one call, one line.
class AppLog {
public:
    explicit AppLog(LogPane* pane = nullptr) : pane_(pane) {}

    void SetPane(LogPane* pane) { pane_ = pane; }
    LogPane* Pane() const { return pane_; }

    void WriteLog(const QString& text, LogLine line);

    int fDiagLog = 0;

private:
    LogPane* pane_;
};

}  // namespace qvb
