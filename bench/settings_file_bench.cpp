// Loading and saving a 24 MB settings file: foreign lines a user or another
// tool left, which the program must keep byte for byte, beside its own
// section. Each is timed five times; the medians are judged.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/settings/settings.h"
#include "bench/bench_report.h"
#include "bench/silent_message_boxes.h"

namespace {

constexpr int kRuns = 5;

// About 24 MB in many short lines and a few long ones, as a file that grew
// over the years would look.
QByteArray LargeSettingsText() {
    QByteArray text = "[Option]\r\nComPort=3\r\nProg_WAIT_TIME=60000\r\n";
    int n = 0;
    while (text.size() < 24 * 1024 * 1024) {
        text += "[Foreign" + QByteArray::number(n) + "]\r\n";
        for (int k = 0; k < 200; ++k) {
            text += "Key" + QByteArray::number(k) + "=value of line " + QByteArray::number(k) +
                    " in section " + QByteArray::number(n) + "\r\n";
        }
        if (n % 100 == 0) {
            text += "Long=" + QByteArray(256 * 1024, 'x') + "\r\n";
        }
        ++n;
    }
    return text;
}

double Seconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main() {
    qvb::bench::SilentMessageBoxes boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qvb-updater.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(LargeSettingsText()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 2;
        }
    }
    std::vector<double> loads;
    std::vector<double> saves;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qvb::Settings settings = qvb::LoadSettings(path);
        loads.push_back(Seconds(timer));

        timer.restart();
        if (!qvb::SaveSettings(path, settings, uint16_t{3}, boxes)) {
            std::fprintf(stderr, "save failed\n");
            return 2;
        }
        saves.push_back(Seconds(timer));
        std::printf("run %d: load %.3f s, save %.3f s\n", i + 1, loads.back(), saves.back());
    }
    const int loadCode =
        qvb::bench::ReportFigure("load of a 24 MB settings file", qvb::bench::Median(loads), "s",
                                 qvb::bench::Goal::Below, 1.0);
    const int saveCode =
        qvb::bench::ReportFigure("save of a 24 MB settings file", qvb::bench::Median(saves), "s",
                                 qvb::bench::Goal::Below, 1.0);
    return loadCode | saveCode;
}
