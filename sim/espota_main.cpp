// espota: stand-in for the ESP32 OTA uploader with its command line, output
// words and exit codes, for machines without the real one. It only ever talks
// to loopback addresses.
#include <QCoreApplication>

#include "sim/espota_console.h"
#include "sim/espota_options.h"
#include "sim/espota_upload.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace qvb::sim::espota;
    const ParseResult parsed = ParseOptions(QCoreApplication::arguments());
    const Console console(parsed.options.debug);
    switch (parsed.status) {
        case ParseStatus::NotEnoughArguments:
            console.Critical(QStringLiteral("Not enough arguments."));
            return 1;
        case ParseStatus::Refused:
            console.Error(parsed.error);
            return 1;
        case ParseStatus::Ok:
            break;
    }
    return Upload(parsed.options, console);
}
