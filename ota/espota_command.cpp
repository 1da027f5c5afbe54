#include "ota/espota_command.h"

#include "app/log/utils.h"

namespace qvb {

namespace {
const QString kMaskedPassword = QStringLiteral("********");

QStringList UploaderArguments(const EspotaInvocation& in) {
    const QString& password = in.password;
    return {QStringLiteral("-i"),
            DottedAddress(in.boardAddress),
            QStringLiteral("-p"),
            QString::number(in.boardPort),
            QStringLiteral("--auth=") + password,
            QStringLiteral("-f"),
            in.firmwarePath};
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

}  // namespace qvb
