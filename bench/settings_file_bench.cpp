// Loading and saving a 24 MB settings file: foreign lines a user or another
// tool left, which the program must keep byte for byte, beside its own
// section. Each is timed five times; the medians are judged.
// With --blank-lines: one load of a 64 MiB file of nothing but line ends,
// where a reader that pays per line runs out of time and memory; its time
// and the program's peak memory are judged (Linux: getrusage).
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>

#include "bench/bench_report.h"
#include "bench/silent_message_boxes.h"
#include "settings/settings.h"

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

// Written in slices, so the program's own peak stays the reader's.
bool WriteBlankLines(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray slice(1024 * 1024, '\n');
    for (qint64 written = 0; written < bytes; written += slice.size()) {
        if (file.write(slice) != slice.size()) {
            return false;
        }
    }
    return true;
}

double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

int LoadBlankLines(const QString& path) {
    if (!WriteBlankLines(path, 64LL * 1024 * 1024)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const qvb::Settings settings = qvb::LoadSettings(path);
    const double seconds = Seconds(timer);
    std::printf("load %.3f s, ComPort %d\n", seconds, settings.comPort);
    const int timeCode = qvb::bench::ReportFigure("load of a 64 MiB settings file of blank lines",
                                                  seconds, "s", qvb::bench::Goal::Below, 5.0);
    const int memoryCode =
        qvb::bench::ReportFigure("peak memory loading 64 MiB of blank lines", PeakResidentMb(),
                                 "MB", qvb::bench::Goal::Below, 500.0);
    return timeCode | memoryCode;
}

}  // namespace

int main(int argc, char** argv) {
    qvb::bench::SilentMessageBoxes boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qvb-updater.ini"));
    if (argc > 1 && std::strcmp(argv[1], "--blank-lines") == 0) {
        return LoadBlankLines(path);
    }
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
