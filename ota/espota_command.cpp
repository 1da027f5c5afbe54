#include "ota/espota_command.h"

#include <QStandardPaths>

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

bool IsPythonUploader(const QString& espotaPath) {
    return espotaPath.endsWith(QStringLiteral(".py"), Qt::CaseInsensitive);
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
}  // namespace

QString PythonInterpreter() {
    // Looked up once, on PATH: the uploader then runs with the same
    // interpreter for the whole run, and the log names it.
    static const QString found = QStandardPaths::findExecutable(QStringLiteral("python3"));
    return found.isEmpty() ? QStringLiteral("python3") : found;
}

ToolCommand MakeEspotaCommand(const EspotaInvocation& in) {
    const QStringList arguments = UploaderArguments(in);
    if (IsPythonUploader(in.espotaPath)) {
        return {PythonInterpreter(), QStringList{in.espotaPath} + arguments};
    }
    return {in.espotaPath, arguments};
}

QString EspotaCommandForLog(const EspotaInvocation& in) {
    const QString interpreter = IsPythonUploader(in.espotaPath)
                                    ? Quoted(PythonInterpreter()) + QLatin1Char(' ')
                                    : QString();
    return interpreter + Quoted(in.espotaPath) + QStringLiteral(" -i ") +
           DottedAddress(in.boardAddress) + QStringLiteral(" -p ") + QString::number(in.boardPort) +
           QStringLiteral(" --auth=") + kMaskedPassword + QStringLiteral(" -f \"") +
           in.firmwarePath + QLatin1Char('"');
}

}  // namespace qvb
