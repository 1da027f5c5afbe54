// Start-up of the real program, offscreen: from the start of the process to
// the first paint of its main window, ten times; the median is judged. The
// program is copied into a fresh folder for each run, so it starts as on a
// new machine, with no settings file and nobody else's lock. A bare window of
// the main window's size is timed the same way, turn about with the program,
// so that the ratio of the two says what the program adds to what Qt itself
// costs on this machine at this moment. The same bare window with one line
// of Japanese is timed too, for a floor that draws text as ours must.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/bench_report.h"

namespace {

constexpr int kRuns = 10;
constexpr int kGiveUpMs = 10000;
const QByteArray kPainted = "first window painted";

// Milliseconds to the first paint, or a negative value when it never came.
double TimeToFirstPaint(const QString& program, const QStringList& arguments = {}) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QFileInfo(program).fileName());
    if (!QFile::copy(program, copy)) {
        return -1;
    }
    QProcess updater;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qvb.startup.info=true"));
    updater.setProcessEnvironment(env);
    updater.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    updater.start(copy, arguments);
    QByteArray said;
    double ms = -1;
    while (timer.elapsed() < kGiveUpMs && updater.waitForReadyRead(kGiveUpMs)) {
        said += updater.readAll();
        if (said.contains(kPainted)) {
            ms = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    updater.kill();
    updater.waitForFinished();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<double> times;
    std::vector<double> bareTimes;
    std::vector<double> labelTimes;
    const QString bareWindow = QStringLiteral(QVB_BARE_WINDOW_PATH);
    for (int i = 0; i < kRuns; ++i) {
        const double ms = TimeToFirstPaint(QStringLiteral(QVB_UPDATER_PATH));
        const double bareMs = TimeToFirstPaint(bareWindow);
        const double labelMs = TimeToFirstPaint(bareWindow, {QStringLiteral("--japanese-label")});
        if (ms < 0 || bareMs < 0 || labelMs < 0) {
            std::fprintf(stderr, "run %d: a window never painted\n", i + 1);
            return 2;
        }
        std::printf("run %d: %.1f ms, bare window %.1f ms, with a Japanese label %.1f ms\n", i + 1,
                    ms, bareMs, labelMs);
        times.push_back(ms);
        bareTimes.push_back(bareMs);
        labelTimes.push_back(labelMs);
    }
    const double median = qvb::bench::Median(times);
    const double bareMedian = qvb::bench::Median(bareTimes);
    const double labelMedian = qvb::bench::Median(labelTimes);
    std::printf("bare window of the same size: %.1f ms, with a Japanese label: %.1f ms (medians)\n",
                bareMedian, labelMedian);
    qvb::bench::ReportInfo("start-up over a window with one Japanese label", median / labelMedian,
                           "x");
    const int absolute = qvb::bench::ReportFigure("start-up to the first window, offscreen", median,
                                                  "ms", qvb::bench::Goal::Below, 250);
    const int ratio = qvb::bench::ReportFigure("start-up over a bare window's", median / bareMedian,
                                               "x", qvb::bench::Goal::Below, 2);
    return absolute | ratio;
}
