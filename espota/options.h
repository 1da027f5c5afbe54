#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace qvb::espota {

struct Options {
    QHostAddress board;                          // -i
    QString boardText;                           // -i as given, for messages
    QHostAddress host{QHostAddress::LocalHost};  // -I
    uint16_t boardPort = 3232;                   // -p
    uint16_t hostPort = 0;                       // -P; 0 = random 10000-60000
    QByteArray password;                         // -a / --auth
    QString file;                                // -f
    bool spiffs = false;                         // -s
    bool progressBar = false;                    // -r
    bool debug = false;                          // -d
    double inviteTimeoutSec = 10;                // -t
};

enum class ParseStatus { Ok, NotEnoughArguments, Refused };

struct ParseResult {
    ParseStatus status = ParseStatus::Ok;
    Options options;
    QString error;  // for Refused
};

// The real uploader's command line. Only loopback addresses are taken for -i
// and -I: this stand-in never talks to anything else.
ParseResult ParseOptions(const QStringList& arguments);

}  // namespace qvb::espota
