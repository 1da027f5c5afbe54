// CPU share of the updater while the uploader streams a 1.6 MB image: the
// real process runner, upload progress and wait dialog (offscreen widgets)
// and the log pane, fed by a child that writes the uploader's dots at line
// rate. The updater does nothing but wait here, so its share must stay small;
// what costs is repainting and appending, which is why the dialog repaints at
// most ten times a second. Usage: qvb_upload_cpu [runs] (default 5).
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/log/process_cpu.h"
#include "app/log/qt_host.h"
#include "app/widgets/memo_log_pane.h"
#include "bench/bench_report.h"
#include "bench/silent_message_boxes.h"
#include "ota/process_tool_runner.h"
#include "ota/qt_wait_dialog.h"
#include "ota/upload_progress.h"

namespace {

constexpr qint64 kImageBytes = 1600 * 1024;

struct UploadRun {
    double wallSeconds = 0;
    double cpuShare = 0;
    int finalPercent = 0;
};

UploadRun StreamOneUpload(qvb::QtHost& host, QWidget& window, qvb::LogPane& memo) {
    qvb::bench::SilentMessageBoxes boxes;
    qvb::ProcessToolRunner runner(host, boxes);
    qvb::QtWaitDialog dialog(&window);
    dialog.SetProgressVisible(false);
    dialog.ShowWritingCaption();
    dialog.Show();
    qvb::UploadProgress progress(kImageBytes);
    qvb::ToolRunContext context;
    context.showDots = [&](const QString& dots) { dialog.SetActivityDots(dots); };
    context.onRead = qvb::ShowUploadProgress(progress, dialog, host);
    QStringList output;

    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = qvb::ProcessCpuSeconds();
    runner.RunTool(&memo, {QStringLiteral(QVB_UPLOADER_DOTS_PATH), {QString::number(kImageBytes)}},
                   output, context);
    UploadRun run;
    run.wallSeconds = wall.elapsed() / 1000.0;
    run.cpuShare = 100.0 * (qvb::ProcessCpuSeconds() - cpuBefore) / run.wallSeconds;
    run.finalPercent = progress.Percent();
    dialog.Close();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qvb::QtHost host;
    QPlainTextEdit memoWidget;
    memoWidget.resize(640, 400);
    memoWidget.show();
    qvb::MemoLogPane memo(&memoWidget);

    std::vector<double> shares;
    for (int i = 0; i < runs; ++i) {
        const UploadRun run = StreamOneUpload(host, memoWidget, memo);
        std::printf("upload %d: wall %.3f s, share %.2f %%, progress %d %%\n", i + 1,
                    run.wallSeconds, run.cpuShare, run.finalPercent);
        if (run.finalPercent != 100) {
            std::fprintf(stderr, "the progress did not reach 100 %%\n");
            return 2;
        }
        shares.push_back(run.cpuShare);
    }
    return qvb::bench::ReportFigure("CPU share while the uploader streams 1.6 MB",
                                    qvb::bench::Median(shares), "%", qvb::bench::Goal::Below, 3);
}
