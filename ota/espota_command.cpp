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
    return QLatin1Char('"') + in.espotaPath + QStringLiteral("\" -i ") +
           DottedAddress(in.boardAddress) + QStringLiteral(" -p ") + QString::number(in.boardPort) +
           QStringLiteral(" --auth=") + kMaskedPassword + QStringLiteral(" -f \"") +
           in.firmwarePath + QLatin1Char('"');
}

}  // namespace qvb
