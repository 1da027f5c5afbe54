#pragma once

#include "core/host.h"
#include "core/message_boxes.h"
#include "ota/tool_runner.h"

namespace qvb {

// Runs the uploader as a child process with standard output and standard
// error merged. While it waits it sleeps in the event loop (the host's pump),
// so the window and the 50 ms receive tick keep running and no core spins.
class ProcessToolRunner final : public ToolRunner {
public:
    ProcessToolRunner(Host& host, MessageBoxes& boxes) : host_(host), boxes_(boxes) {}

    bool RunTool(LogPane* logPane, const ToolCommand& command, QStringList& output,
                 const ToolRunContext& context) override;

    // One read takes at most this many bytes, as the pipe reads always did.
    static constexpr qint64 kReadChunk = 2049;
    // The indicator moves at most this often, so it stays readable although
    // the pump wakes far more often than a message wait did.
    static constexpr uint32_t kDotsStepMs = 100;
    // After a read, output is left to gather this long before the next one:
    // an uploader writes a dot per chunk, up to a thousand a second, and
    // waking for each would cost more than everything else in the write.
    static constexpr int kGatherMs = 20;

private:
    Host& host_;
    MessageBoxes& boxes_;
};

}  // namespace qvb
