#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "core/log_pane.h"

namespace qvb {

// A command to run: started directly with an argument list, never through a
// command interpreter, so no path or password can change what runs.
struct ToolCommand {
    QString program;
    QStringList arguments;
};

// Whether a run's output is searched for the uploader's error words, which
// can end the run early.
enum class OutputScan { ListOnly, SearchForErrors };

// What a run reads and changes outside the runner, all on the GUI thread.
struct ToolRunContext {
    OutputScan scan = OutputScan::ListOnly;
    std::function<void()> noteError;                // on "Error" or "ERROR"
    std::function<int()> checkWifiAdapter;          // asked on "ERROR"
    std::function<void(const QString&)> writeLog;   // always-shown lines
    std::function<void(const QString&)> showDots;   // the wait dialog's activity indicator
    std::function<void(const QByteArray&)> onRead;  // every read, single bytes included
    std::function<bool()> giveUp;                   // true once the caller's deadline passed
};

// Runs the uploader and reports whether it came to its end. The write uses
// the process runner; tests use a scripted one.
class ToolRunner {
public:
    virtual ~ToolRunner() = default;
    // logPane may be null: then the output is not shown.
    virtual bool RunTool(LogPane* logPane, const ToolCommand& command, QStringList& output,
                         const ToolRunContext& context) = 0;
};

// The uploader's output as a run keeps it: its newest reads, at most
// kKeptChars characters in all (the oldest reads go first), so that an
// uploader that never stops writing cannot fill the memory. The words the
// diagnosis looks for come at the end of a run.
class ToolOutputTail {
public:
    static constexpr qsizetype kKeptChars = 256 * 1024;

    explicit ToolOutputTail(QStringList& output);
    void Append(const QString& read);

private:
    QStringList& output_;
    qsizetype chars_ = 0;
};

// One read of the uploader's output as the log line it becomes: its line
// ends at the end dropped, everything else escaped (EscapeControlCharacters),
// since the uploader prints what the board sent and a board must not forge a
// line of ours or send terminal control codes. The run's output list keeps
// the read as it came, for the error words and the diagnosis.
QString ToolOutputLogLine(const QString& read);

// The activity indicator for a pass counter 0..9.
QString ActivityDots(int counter);

// Looks at one output chunk: "Error" or "ERROR" are noted; returns false
// when "ERROR" came and the PC has no address in the board's network, the one
// case in which the run ends early.
bool ScanToolOutput(const QString& chunk, const ToolRunContext& context);

}  // namespace qvb
