// qvb-make-firmware: writes a valid ESP32 application image of an exact size
// carrying the given version, for the build's embedded image and for tests.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QSaveFile>

#include <cstdio>

#include "sim/app_image.h"

// Builds the whole image in memory, then writes it; the output file is not touched until the size
// and the path have passed. Each failure prints its reason on stderr and returns 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a test ESP32 application image"));
    parser.addHelpOption();
    // Size, version and project take their option defaults from here, so leaving them out gives
    // the same values as a default AppImageOptions.
    const qvb::sim::AppImageOptions defaults;
    // One reading of the clock serves both date and time, so the pair cannot straddle midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // The C locale keeps the month name English whatever the machine's language: 5 March 2024
    // becomes "Mar 05 2024".
    parser.addOptions({
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("Image file to write."),
         QStringLiteral("FILE")},
        {QStringLiteral("size"), QStringLiteral("Exact size in bytes (multiple of 16)."),
         QStringLiteral("BYTES"), QString::number(defaults.size)},
        {QStringLiteral("version"), QStringLiteral("Version in the app description."),
         QStringLiteral("TEXT"), QString::fromLatin1(defaults.description.version)},
        {QStringLiteral("project"), QStringLiteral("Project name."), QStringLiteral("TEXT"),
         QString::fromLatin1(defaults.description.projectName)},
        {QStringLiteral("date"), QStringLiteral("Compile date (default: today)."),
         QStringLiteral("TEXT"), QLocale::c().toString(now.date(), QStringLiteral("MMM dd yyyy"))},
        {QStringLiteral("time"), QStringLiteral("Compile time (default: now)."),
         QStringLiteral("TEXT"), now.time().toString(QStringLiteral("HH:mm:ss"))},
    });
    parser.process(app);

    qvb::sim::AppImageOptions options;
    bool ok = false;
    options.size = parser.value(QStringLiteral("size")).toLongLong(&ok);
    options.description.version = parser.value(QStringLiteral("version")).toLatin1();
    options.description.projectName = parser.value(QStringLiteral("project")).toLatin1();
    options.description.compileDate = parser.value(QStringLiteral("date")).toLatin1();
    options.description.compileTime = parser.value(QStringLiteral("time")).toLatin1();
    // Text that is not a whole number, such as 4k, clears ok and gives an empty image, so it
    // shares the error path of a size BuildAppImage refuses.
    const QByteArray image = ok ? qvb::sim::BuildAppImage(options) : QByteArray();
    if (image.isEmpty()) {
        std::fprintf(stderr,
                     "qvb-make-firmware: size must be a multiple of 16 between %lld and 16 MiB\n",
                     static_cast<long long>(qvb::sim::kMinAppImageSize));
        return 1;
    }
    const QString path = parser.value(QStringLiteral("output"));
    if (path.isEmpty()) {
        std::fprintf(stderr, "qvb-make-firmware: -o FILE is required\n");
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
    // short write leaves an existing image as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
        std::fprintf(stderr, "qvb-make-firmware: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
