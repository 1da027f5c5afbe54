/*
 * Turns the command line into a checked Options value, and makes the help text and the debug
 * summary. ParseOptions works in a fixed order: syntax, stray arguments, help or version, the two
 * required options, then the single values, and it returns at the first problem. AddOptions feeds
 * both the parser and HelpText, so the help lists exactly what is accepted. Options that are not
 * given keep the defaults of the Options struct.
 */
#include "espota/options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <optional>

namespace qvb::espota {
namespace {

constexpr double kLongestInviteTimeoutSec = 3600;

const QString kIp = QStringLiteral("ip");
const QString kHostIp = QStringLiteral("host_ip");
const QString kPort = QStringLiteral("port");
const QString kHostPort = QStringLiteral("host_port");
const QString kAuth = QStringLiteral("auth");
const QString kFile = QStringLiteral("file");
const QString kSpiffs = QStringLiteral("spiffs");
const QString kProgress = QStringLiteral("progress");
const QString kDebug = QStringLiteral("debug");
const QString kTimeout = QStringLiteral("timeout");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

enum class AddressUse { Board, Listen };

// Four decimal octets. QHostAddress alone would also take "10.1" or an
// octal "010.0.0.1", and a board address written so is more likely a typing
// slip than meant.
std::optional<QHostAddress> DottedIpv4(const QString& text, AddressUse use) {
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    quint32 value = 0;
    for (int i = 1; i <= 4; ++i) {
        const uint octet = match.captured(i).toUInt();
        // The pattern lets through three digits up to 999, so the range has to be checked
        // separately.
        if (octet > 255) {
            return std::nullopt;
        }
        value = (value << 8) | octet;
    }
    const QHostAddress address(value);
    // A board is one host: no broadcast or group address reaches exactly it.
    const bool anyHost = value == 0;
    if (address.isMulticast() || address.isBroadcast() || (anyHost && use == AddressUse::Board)) {
        return std::nullopt;
    }
    return address;
}

// Accepts plain digits only, because toUInt by itself would also take a plus sign or surrounding
// blanks. Five digits cannot overflow: the largest, 99999, falls to the range check. Zero is
// refused as well, since in Options::hostPort it stands for a random port.
std::optional<uint16_t> PortNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    const uint value = text.toUInt();
    if (value == 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<int> TimeoutMs(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > kLongestInviteTimeoutSec) {
        return std::nullopt;
    }
    // Adding 0.5 before the cut rounds to the nearest millisecond: 1.2346 s gives 1235.
    return static_cast<int>(seconds * 1000 + 0.5);
}

void AddOptions(QCommandLineParser& p) {
    // In Qt the value name makes an option expect a value; flag leaves it out, so its options are
    // plain switches.
    const auto valued = [](const char* shortName, const QString& longName, const char* help,
                           const char* value) {
        return QCommandLineOption({QLatin1String(shortName), longName}, QLatin1String(help),
                                  QLatin1String(value));
    };
    const auto flag = [](const char* shortName, const QString& longName, const char* help) {
        return QCommandLineOption({QLatin1String(shortName), longName}, QLatin1String(help));
    };
    // Help and version are ordinary options here instead of Qt's built-in ones, so the caller does
    // the printing and picks the exit code.
    p.addOptions(
        {valued("i", kIp, "Board address.", "ESP_IP"),
         valued("I", kHostIp, "Address of this PC to listen on.", "HOST_IP"),
         valued("p", kPort, "Board OTA port.", "ESP_PORT"),
         valued("P", kHostPort, "Port of this PC to listen on.", "HOST_PORT"),
         valued("a", kAuth, "OTA password.", "AUTH"), valued("f", kFile, "Image file.", "FILE"),
         flag("s", kSpiffs, "The file is a filesystem image."),
         flag("r", kProgress, "Show a progress bar."), flag("d", kDebug, "Show debug output."),
         valued("t", kTimeout, "Seconds per invitation try.", "TIMEOUT"),
         flag("h", kHelp, "Show this help."),
         QCommandLineOption(kVersion, QStringLiteral("Show the version."))});
}

}  // namespace

ParseResult ParseOptions(const QStringList& arguments) {
    QCommandLineParser p;
    AddOptions(p);
    ParseResult r;
    // Returns a copy of r with whatever options were filled in so far. Verbosity is set at the
    // very end of ParseOptions, so a refused command line still carries the default verbosity,
    // even with -d.
    const auto refuse = [&r](const QString& why) {
        r.status = ParseStatus::Refused;
        r.error = why;
        return r;
    };
    // parse() only reports a problem; process() would print the message and end the program
    // itself.
    if (!p.parse(arguments)) {
        return refuse(p.errorText());
    }
    if (!p.positionalArguments().isEmpty()) {
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(p.positionalArguments()[0]));
    }
    // Comes before the check for required options, so that --help works alone. Help wins when both
    // are given.
    if (p.isSet(kHelp) || p.isSet(kVersion)) {
        r.status = p.isSet(kHelp) ? ParseStatus::Help : ParseStatus::Version;
        return r;
    }
    Options& o = r.options;
    o.boardText = p.value(kIp);
    o.file = p.value(kFile);
    // value() is empty for an option that was not given, so a missing option and an empty value
    // end the same way.
    if (o.boardText.isEmpty() || o.file.isEmpty()) {
        r.status = ParseStatus::NotEnoughArguments;
        return r;
    }
    const auto board = DottedIpv4(o.boardText, AddressUse::Board);
    if (!board) {
        return refuse(
            QStringLiteral("Board address '%1' is not an IPv4 address.").arg(o.boardText));
    }
    o.board = *board;
    if (p.isSet(kHostIp)) {
        const auto host = DottedIpv4(p.value(kHostIp), AddressUse::Listen);
        if (!host) {
            return refuse(
                QStringLiteral("Host address '%1' is not an IPv4 address.").arg(p.value(kHostIp)));
        }
        o.host = *host;
    }
    // Pairs each port option with the field it fills. An absent option leaves the default: 3232
    // for the board, 0 for this PC.
    for (const auto& [name, port] : {std::pair{kPort, &o.boardPort}, {kHostPort, &o.hostPort}}) {
        if (!p.isSet(name)) {
            continue;
        }
        const auto number = PortNumber(p.value(name));
        if (!number) {
            return refuse(
                QStringLiteral("Port '%1' is not a number from 1 to 65535.").arg(p.value(name)));
        }
        *port = *number;
    }
    if (p.isSet(kTimeout)) {
        const auto timeout = TimeoutMs(p.value(kTimeout));
        if (!timeout) {
            return refuse(QStringLiteral("Timeout '%1' is not a number of seconds from above 0 to "
                                         "3600.")
                              .arg(p.value(kTimeout)));
        }
        o.inviteTimeoutMs = *timeout;
    }
    // Kept as UTF-8 bytes, the form that is hashed later. Without the option it is empty, which
    // DebugSummary shows as "none".
    o.password = p.value(kAuth).toUtf8();
    o.imageKind = p.isSet(kSpiffs) ? ImageKind::Filesystem : ImageKind::Application;
    o.progress = p.isSet(kProgress) ? ProgressStyle::Bar : ProgressStyle::Dots;
    o.verbosity = p.isSet(kDebug) ? Verbosity::Debug : Verbosity::Warnings;
    return r;
}

QString HelpText() {
    QCommandLineParser p;
    AddOptions(p);
    p.setApplicationDescription(QStringLiteral(
        "Writes a firmware or filesystem image into an ESP32 board over the network (OTA).\n"
        "The board is invited over UDP, connects back to this PC over TCP and receives the\n"
        "image as one stream. Exit status: 0 the board took the image, 1 it did not."));
    QString text = p.helpText();
    // Qt's text opens with "Usage: ", the program name and "[options]". Only the first two are
    // replaced, so the line names the required options and still ends in "[options]".
    text.replace(QRegularExpression(QStringLiteral("^Usage: \\S*")),
                 QStringLiteral("Usage: espota -i ESP_IP -f FILE"));
    return text;
}

// Values are shown as the user would give them: 2500 ms appears as 2.5s, and a host port of 0 as
// "random".
QString DebugSummary(const Options& o) {
    return QStringLiteral(
               "Options: ip=%1 port=%2 host_ip=%3 host_port=%4 file=%5 spiffs=%6 progress=%7 "
               "timeout=%8s auth=%9")
        .arg(o.boardText)
        .arg(o.boardPort)
        .arg(o.host.toString())
        .arg(o.hostPort == 0 ? QStringLiteral("random") : QString::number(o.hostPort))
        .arg(o.file)
        .arg(o.imageKind == ImageKind::Filesystem ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(o.progress == ProgressStyle::Bar ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(o.inviteTimeoutMs / 1000.0)
        .arg(o.password.isEmpty() ? QStringLiteral("none") : QStringLiteral("given (not shown)"));
}

}  // namespace qvb::espota
