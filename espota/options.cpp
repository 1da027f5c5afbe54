#include "espota/options.h"

#include <QCommandLineParser>

namespace qvb::espota {
namespace {

std::optional<QHostAddress> LoopbackAddress(const QString& text) {
    const QHostAddress address(text == QLatin1String("localhost") ? QStringLiteral("127.0.0.1")
                                                                  : text);
    if (address.isNull() || !address.isLoopback()) {
        return std::nullopt;
    }
    return address;
}

bool ReadPort(const QString& text, uint16_t* port) {
    bool ok = false;
    const uint v = text.toUInt(&ok);
    if (!ok || v == 0 || v > 0xFFFF) {
        return false;
    }
    *port = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

ParseResult ParseOptions(const QStringList& arguments) {
    QCommandLineParser p;
    p.addOptions({
        {{QStringLiteral("i"), QStringLiteral("ip")},
         QStringLiteral("Board address."),
         QStringLiteral("ESP_IP")},
        {{QStringLiteral("I"), QStringLiteral("host_ip")},
         QStringLiteral("Host address."),
         QStringLiteral("HOST_IP")},
        {{QStringLiteral("p"), QStringLiteral("port")},
         QStringLiteral("Board OTA port."),
         QStringLiteral("ESP_PORT")},
        {{QStringLiteral("P"), QStringLiteral("host_port")},
         QStringLiteral("Host port."),
         QStringLiteral("HOST_PORT")},
        {{QStringLiteral("a"), QStringLiteral("auth")},
         QStringLiteral("Password."),
         QStringLiteral("AUTH")},
        {{QStringLiteral("f"), QStringLiteral("file")},
         QStringLiteral("Image file."),
         QStringLiteral("FILE")},
        {{QStringLiteral("s"), QStringLiteral("spiffs")}, QStringLiteral("Filesystem image.")},
        {{QStringLiteral("r"), QStringLiteral("progress")}, QStringLiteral("Progress bar.")},
        {{QStringLiteral("d"), QStringLiteral("debug")}, QStringLiteral("Debug output.")},
        {{QStringLiteral("t"), QStringLiteral("timeout")},
         QStringLiteral("Seconds per invitation try."),
         QStringLiteral("TIMEOUT")},
    });
    ParseResult r;
    auto refuse = [&r](const QString& why) {
        r.status = ParseStatus::Refused;
        r.error = why;
        return r;
    };
    if (!p.parse(arguments)) {
        return refuse(p.errorText());
    }
    Options& o = r.options;
    o.boardText = p.value(QStringLiteral("i"));
    o.file = p.value(QStringLiteral("f"));
    if (o.boardText.isEmpty() || o.file.isEmpty()) {
        r.status = ParseStatus::NotEnoughArguments;
        return r;
    }
    const auto board = LoopbackAddress(o.boardText);
    if (!board) {
        return refuse(QStringLiteral("Host %1 is not a loopback address; only loopback is allowed")
                          .arg(o.boardText));
    }
    o.board = *board;
    if (p.isSet(QStringLiteral("I"))) {
        const auto host = LoopbackAddress(p.value(QStringLiteral("I")));
        if (!host) {
            return refuse(QStringLiteral("Host address %1 is not a loopback address")
                              .arg(p.value(QStringLiteral("I"))));
        }
        o.host = *host;
    }
    if (p.isSet(QStringLiteral("p")) && !ReadPort(p.value(QStringLiteral("p")), &o.boardPort)) {
        return refuse(QStringLiteral("Bad port %1").arg(p.value(QStringLiteral("p"))));
    }
    if (p.isSet(QStringLiteral("P")) && !ReadPort(p.value(QStringLiteral("P")), &o.hostPort)) {
        return refuse(QStringLiteral("Bad host port %1").arg(p.value(QStringLiteral("P"))));
    }
    if (p.isSet(QStringLiteral("t"))) {
        bool ok = false;
        o.inviteTimeoutSec = p.value(QStringLiteral("t")).toDouble(&ok);
        if (!ok || o.inviteTimeoutSec <= 0) {
            return refuse(QStringLiteral("Bad timeout %1").arg(p.value(QStringLiteral("t"))));
        }
    }
    o.password = p.value(QStringLiteral("a")).toUtf8();
    o.spiffs = p.isSet(QStringLiteral("s"));
    o.progressBar = p.isSet(QStringLiteral("r"));
    o.debug = p.isSet(QStringLiteral("d"));
    return r;
}

}  // namespace qvb::espota
