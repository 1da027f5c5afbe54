/*
 * Turns the argument list into three flags for the caller, or prints the version text and returns
 * an empty optional when the version option is present.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QTextStream>

#include "resources/firmware/firmware_info.h"

namespace qvb {

std::optional<CommandLine> ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption accept(QStringLiteral("accept-test-firmware"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption skipCheck(QStringLiteral("skip-network-check"));
    const QCommandLineOption goOn(QStringLiteral("continue-despite-network-findings"));
    parser.addOptions({accept, version, skipCheck, goOn});
    (void)parser.parse(arguments);
    // Tested before the flags are returned, so --version given together with
    // --accept-test-firmware still just prints and yields nothing.
    if (parser.isSet(version)) {
        QTextStream(stdout) << FirmwareVersionText(EmbeddedFirmwareInfo()) << Qt::endl;
        return std::nullopt;
    }
    return CommandLine{parser.isSet(accept), parser.isSet(skipCheck), parser.isSet(goOn)};
}

}  // namespace qvb
