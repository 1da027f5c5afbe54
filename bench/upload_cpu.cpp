// CPU share of the updater while the uploader streams a 1.6 MB image: the
// real process runner, upload progress and wait dialog (offscreen widgets)
// and the log pane, fed by a child that writes the uploader's dots at line
// rate. The updater does nothing but wait here, so its share must stay small;
// what costs is waking for every dot, repainting and appending, which is why
// output is gathered between reads and the dialog repaints at most ten times
// a second. Both figures are reported: the share, and the dialog's repaints
// per second. Usage: qvb_upload_cpu [runs] (default 5).
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_report.h"
#include "bench/silent_message_boxes.h"
#include "core/process_cpu.h"
#include "core/qt_host.h"
#include "ota/process_tool_runner.h"
#include "ota/qt_wait_dialog.h"
#include "ota/upload_progress.h"
#include "widgets/plain_text_log_pane.h"

namespace {

constexpr qint64 kImageBytes = 1600 * 1024;

struct UploadRun {
    double wallSeconds = 0;
    double cpuShare = 0;
    double repaintsPerSecond = 0;
    int finalPercent = 0;
};

// Counts the repaints of a window: each one starts with an update request to
// the top-level widget, however many of its children changed.
class RepaintCounter final : public QObject {
public:
    explicit RepaintCounter(QWidget& window) { window.installEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        count_ += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

UploadRun StreamOneUpload(qvb::QtHost& host, QWidget& window, qvb::LogPane& logPane) {
    qvb::bench::SilentMessageBoxes boxes;
    qvb::ProcessToolRunner runner(host, boxes);
    qvb::QtWaitDialog dialog(&window);
    dialog.SetProgressVisible(false);
    dialog.ShowWritingCaption();
    dialog.Show();
    QApplication::processEvents();  // the first paint of the dialog is not the upload's
    const QList<QDialog*> dialogs = window.findChildren<QDialog*>();
    RepaintCounter repaints(*dialogs.constLast());
    qvb::UploadProgress progress(kImageBytes);
    qvb::ToolRunContext context;
    context.scan = qvb::OutputScan::SearchForErrors;
    context.showDots = [&](const QString& dots) { dialog.SetActivityDots(dots); };
    context.onRead = qvb::ShowUploadProgress(progress, dialog, host);
    QStringList output;

    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = qvb::ProcessCpuSeconds();
    runner.RunTool(&logPane,
                   {QStringLiteral(QVB_UPLOADER_DOTS_PATH), {QString::number(kImageBytes)}}, output,
                   context);
    UploadRun run;
    run.wallSeconds = wall.elapsed() / 1000.0;
    run.cpuShare = 100.0 * (qvb::ProcessCpuSeconds() - cpuBefore) / run.wallSeconds;
    run.repaintsPerSecond = repaints.Count() / run.wallSeconds;
    run.finalPercent = progress.Percent();
    dialog.Close();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qvb::QtHost host;
    QPlainTextEdit logView;
    logView.resize(640, 400);
    logView.show();
    qvb::PlainTextLogPane logPane(&logView);

    std::vector<double> shares;
    std::vector<double> repaintRates;
    for (int i = 0; i < runs; ++i) {
        const UploadRun run = StreamOneUpload(host, logView, logPane);
        std::printf("upload %d: wall %.3f s, share %.2f %%, %.1f repaints/s, progress %d %%\n",
                    i + 1, run.wallSeconds, run.cpuShare, run.repaintsPerSecond, run.finalPercent);
        if (run.finalPercent != 100) {
            std::fprintf(stderr, "the progress did not reach 100 %%\n");
            return 2;
        }
        shares.push_back(run.cpuShare);
        repaintRates.push_back(run.repaintsPerSecond);
    }
    const int share =
        qvb::bench::ReportFigure("CPU share while the uploader streams 1.6 MB",
                                 qvb::bench::Median(shares), "%", qvb::bench::Goal::Below, 3);
    // Ten a second, and the one that shows the last values when the upload ends.
    const int rate = qvb::bench::ReportFigure("wait dialog repaints during the upload",
                                              qvb::bench::Median(repaintRates), "/s",
                                              qvb::bench::Goal::Below, 11);
    return share != 0 ? share : rate;
}
