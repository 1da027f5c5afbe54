#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qvb::espota {

enum class ImageKind { Application, Filesystem };  // -s picks the filesystem
enum class ProgressStyle { Dots, Bar };            // -r picks the bar
enum class Verbosity { Warnings, Debug };          // -d adds INFO lines

struct Options {
    QHostAddress board;                        // -i
    QString boardText;                         // -i as given, for messages
    QHostAddress host{QHostAddress::AnyIPv4};  // -I
    uint16_t boardPort = 3232;                 // -p
    uint16_t hostPort = 0;                     // -P; 0 = random 10000-60000
    QByteArray password;                       // -a / --auth
    QString file;                              // -f
    ImageKind imageKind = ImageKind::Application;
    ProgressStyle progress = ProgressStyle::Dots;
    Verbosity verbosity = Verbosity::Warnings;
    int inviteTimeoutMs = 10000;  // -t, given in seconds
};

enum class ParseStatus { Ok, Help, Version, NotEnoughArguments, Refused };

struct ParseResult {
    ParseStatus status = ParseStatus::Ok;
    Options options;
    QString error;  // for Refused: one line naming what was wrong
};

// The public uploader's command line, plus --help and --version. Addresses
// are IPv4 in dotted form only: a name would be looked up, and the board is
// always reached by its address.
ParseResult ParseOptions(const QStringList& arguments);

// What --help prints.
QString HelpText();

// The options as -d shows them: the password only as whether one was given.
QString DebugSummary(const Options& options);

}  // namespace qvb::espota
