#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/virtual_host.h"
#include "ota/tool_runner.h"
#include "sim/virtual_board.h"

namespace qvb::test {

// One thing the scripted uploader does, after waiting afterMs of virtual time.
struct ToolStep {
    uint32_t afterMs = 0;
    QByteArray output;                         // one read; empty = nothing read
    std::optional<sim::UploadOutcome> finish;  // the board's receiver reports the upload
};

// An uploader run in virtual time: it keeps the command it got, reads its
// scripted output through the run context the way the process runner does
// (every read to onRead, reads of two bytes or more listed, logged and
// scanned), lets the board report the upload, and comes to its end unless the
// scan ends the run, the script says it cannot start, or the caller gives up
// on it, which it asks between every two milliseconds as the process runner
// asks on every wake-up.
class ScriptedToolRunner final : public ToolRunner {
public:
    ScriptedToolRunner(VirtualHost& host, sim::VirtualBoard& board) : host_(host), board_(board) {}

    bool RunTool(LogPane* logPane, const ToolCommand& command, QStringList& output,
                 const ToolRunContext& context) override {
        commands.push_back(command);
        startedAtMs = host_.ElapsedMs();
        firmwareAtStart = ReadFirmware();
        if (onStart) {
            onStart();
        }
        if (!startable) {
            return false;
        }
        int counter = 0;
        for (const ToolStep& step : steps) {
            if (!WaitUnlessGivenUp(step.afterMs, context)) {
                return true;
            }
            if (!step.output.isEmpty() && !Read(step.output, logPane, output, context)) {
                return false;
            }
            if (step.finish) {
                board_.FinishUpload(*step.finish);
            }
            if (context.showDots) {
                context.showDots(ActivityDots(counter));
            }
            counter = (counter + 1) % 10;
        }
        if (hangUntilGivenUp) {
            while (!(context.giveUp && context.giveUp())) {
                host_.Pump();
            }
            gaveUpAtMs = host_.ElapsedMs();
        }
        return true;
    }

    // The script.
    bool startable = true;
    std::vector<ToolStep> steps;
    bool hangUntilGivenUp = false;  // after the steps, run until the caller gives up
    std::function<void()> onStart;  // a look around when the uploader starts

    // What the run saw.
    std::vector<ToolCommand> commands;
    uint64_t startedAtMs = 0;
    std::optional<uint64_t> gaveUpAtMs;
    QByteArray firmwareAtStart;  // the file named after -f, as the uploader found it
    QString FirmwarePath() const {
        if (commands.empty()) {
            return QString();
        }
        const QStringList& args = commands.back().arguments;
        const qsizetype at = args.indexOf(QStringLiteral("-f"));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    }

private:
    // Lets afterMs pass; false (and the time noted) once the caller gave up.
    bool WaitUnlessGivenUp(uint32_t afterMs, const ToolRunContext& context) {
        const uint64_t until = host_.ElapsedMs() + afterMs;
        while (host_.ElapsedMs() < until) {
            if (context.giveUp && context.giveUp()) {
                gaveUpAtMs = host_.ElapsedMs();
                return false;
            }
            host_.Pump();
        }
        return true;
    }

    bool Read(const QByteArray& bytes, LogPane* logPane, QStringList& output,
              const ToolRunContext& context) {
        if (context.onRead) {
            context.onRead(bytes);
        }
        if (bytes.size() < 2) {
            return true;
        }
        const QString text = QString::fromLocal8Bit(bytes);
        output << text;
        if (logPane) {
            AppendBounded(*logPane, ToolOutputLogLine(text));
        }
        return context.scan == OutputScan::ListOnly || ScanToolOutput(text, context);
    }

    QByteArray ReadFirmware() const {
        QFile file(FirmwarePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    VirtualHost& host_;
    sim::VirtualBoard& board_;
};

}  // namespace qvb::test
