// espota: writes a firmware image into an ESP32 board over the network, with
// the public uploader's command line, output words and exit codes, so the
// updater reads either one the same way. It streams the image instead of
// waiting for the board after every kilobyte.
#include <QCoreApplication>

#include <cstdio>
#include <variant>

#include "espota/console.h"
#include "espota/image_file.h"
#include "espota/options.h"
#include "espota/upload.h"
#include "qvb/build_defaults.h"

namespace {

int PrintToStdout(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace qvb::espota;
    const ParseResult parsed = ParseOptions(QCoreApplication::arguments());
    const Console console(parsed.options.verbosity);
    switch (parsed.status) {
        case ParseStatus::Help:
            return PrintToStdout(HelpText());
        case ParseStatus::Version:
            return PrintToStdout(QStringLiteral("espota %1 (QVB updater)\n")
                                     .arg(QLatin1String(qvb::build::kProgramVersion)));
        case ParseStatus::NotEnoughArguments:
            console.Critical(QStringLiteral("Not enough arguments."));
            return 1;
        case ParseStatus::Refused:
            console.Error(parsed.error);
            return 1;
        case ParseStatus::Ok:
            break;
    }
    console.Debug(DebugSummary(parsed.options));
    const auto image = ReadImage(parsed.options.file, parsed.options.imageKind);
    if (const auto* refusal = std::get_if<ImageRefusal>(&image)) {
        console.Error(refusal->why);
        return 1;
    }
    return Upload(parsed.options, std::get<QByteArray>(image), console);
}
