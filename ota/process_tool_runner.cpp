#include "ota/process_tool_runner.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>

namespace qvb {

namespace {

// A child we stop waiting for is left to finish on its own; this owner
// deletes the process object when it does, so it is never left a zombie.
void LeaveRunning(QProcess* process) {
    process->setParent(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

void StopChild(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(1000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

}  // namespace

bool ProcessToolRunner::RunTool(LogPane* logPane, const ToolCommand& command, QStringList& output,
                                const ToolRunContext& context) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Nothing may wait for a key: the uploader runs without a console to type in.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(command.program, command.arguments, QIODevice::ReadOnly);
    if (!process->waitForStarted()) {
        boxes_.Show({QStringLiteral("プロセスの作成に失敗しました"), QStringLiteral("エラー"),
                     MessageBoxes::Icon::None, MessageBoxes::Buttons::Ok,
                     MessageBoxes::Owner::None});
        return false;
    }
    ToolOutputTail kept(output);
    int counter = 0;
    uint32_t lastStep = host_.TickMs() - kDotsStepMs;
    bool ended = false;
    while (!ended) {
        ended = process->state() == QProcess::NotRunning;
        if (!ended) {
            if (context.giveUp && context.giveUp()) {
                StopChild(*process);
                return true;
            }
            host_.Pump();  // wakes on output, on the child's end, or on any event
        }
        const qint64 waiting = process->bytesAvailable();
        if (waiting > 0) {
            const QByteArray bytes = process->read(kReadChunk);
            if (context.onRead) {
                context.onRead(bytes);
            }
            // A read of a single byte is dropped, as the uploader's own tool
            // always did; every longer read is listed and logged whole, the
            // progress dots it gathered included.
            if (bytes.size() >= 2) {
                const QString text = QString::fromLocal8Bit(bytes);
                kept.Append(text);
                if (logPane) {
                    AppendBounded(*logPane, ToolOutputLogLine(text));
                }
                if (context.scan == OutputScan::SearchForErrors && !ScanToolOutput(text, context)) {
                    LeaveRunning(process.release());
                    return false;
                }
            }
            if (waiting > bytes.size()) {
                ended = false;
            } else if (!ended) {
                host_.HoldMs(kGatherMs);
            }
        }
        if (host_.TickMs() - lastStep >= kDotsStepMs) {
            lastStep = host_.TickMs();
            if (context.showDots) {
                context.showDots(ActivityDots(counter));
            }
            counter = (counter + 1) % 10;
        }
    }
    return true;
}

}  // namespace qvb
