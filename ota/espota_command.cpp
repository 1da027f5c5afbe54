#include "ota/espota_command.h"

#include "app/log/utils.h"

namespace qvb {

namespace {
const QString kMaskedPassword = QStringLiteral("********");

// Without a fixed port the command stays as it always was.
QStringList HostPortArguments(uint16_t hostPort) {
    if (hostPort == 0) {
        return {};
    }
    return {QStringLiteral("-P"), QString::number(hostPort)};
}

QStringList UploaderArguments(const EspotaInvocation& in) {
    const QString& password = in.password;
    QStringList arguments{QStringLiteral("-i"), DottedAddress(in.boardAddress),
                          QStringLiteral("-p"), QString::number(in.boardPort)};
    arguments << HostPortArguments(in.hostPort);
    arguments << QStringLiteral("--auth=") + password << QStringLiteral("-f") << in.firmwarePath;
    return arguments;
}
}  // namespace

ToolCommand MakeEspotaCommand(const EspotaInvocation& in) {
    const QStringList arguments = UploaderArguments(in);
    if (in.espotaPath.endsWith(QStringLiteral(".py"), Qt::CaseInsensitive)) {
        return {QStringLiteral("python3"), QStringList{in.espotaPath} + arguments};
    }
    return {in.espotaPath, arguments};
}

QString EspotaCommandForLog(const EspotaInvocation& in) {
    // The command that runs, so the log names the interpreter where one is used.
    EspotaInvocation masked = in;
    masked.password = kMaskedPassword;
    const ToolCommand command = MakeEspotaCommand(masked);
    QStringList words;
    for (const QString& word : QStringList{command.program} + command.arguments) {
        const bool path = word == in.espotaPath || word == in.firmwarePath;
        words << (path ? QLatin1Char('"') + word + QLatin1Char('"') : word);
    }
    return words.join(QLatin1Char(' '));
}

uint16_t HostPortSetting(const QString& text) {
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    return ok && port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
}

}  // namespace qvb
