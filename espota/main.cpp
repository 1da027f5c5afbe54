// espota: stand-in for the ESP32 OTA uploader with its command line, output
// words and exit codes, for machines without the real one. It only ever talks
// to loopback addresses.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "espota/console.h"
#include "espota/options.h"
#include "espota/upload.h"

namespace {

// For the tests of the command line: with QVB_ESPOTA_ARGV_OUT set, the
// arguments as this program received them go to that file as a JSON array,
// and nothing else happens. On Windows they have passed through one command
// line and the runtime's split of it, as the real uploader's do.
bool DumpArguments() {
    const QString path = qEnvironmentVariable("QVB_ESPOTA_ARGV_OUT");
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QJsonArray arguments =
            QJsonArray::fromStringList(QCoreApplication::arguments().mid(1));
        file.write(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (DumpArguments()) {
        return 0;
    }
    using namespace qvb::espota;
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
