#include "ota/espota_command.h"

#include <QDir>
#include <QFileInfo>

#include <QStandardPaths>

#include "core/byte_text.h"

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

bool IsPythonUploader(const QString& espotaPath) {
    return espotaPath.endsWith(QStringLiteral(".py"), Qt::CaseInsensitive);
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
}  // namespace

QString FindPython(const QString& pathVariable) {
    // A relative entry ("." or "tools") names a different folder for every
    // working folder the program is started from: whatever python3 lies
    // there would be run with the OTA password.
    QStringList absolute;
    for (const QString& entry : pathVariable.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry)) {
            absolute << entry;
        }
    }
    if (absolute.isEmpty()) {
        return QString();
    }
    return QStandardPaths::findExecutable(QStringLiteral("python3"), absolute);
}

QString PythonInterpreter() {
    // Looked up once: the uploader then runs with the same interpreter for
    // the whole run, and the log names it.
    static const QString found = FindPython(qEnvironmentVariable("PATH"));
    return found;
}

UploaderInterpreter InterpreterFor(const QString& espotaPath) {
    if (!IsPythonUploader(espotaPath)) {
        return UploaderInterpreter::NotNeeded;
    }
    return QFileInfo(PythonInterpreter()).isAbsolute() ? UploaderInterpreter::Found
                                                       : UploaderInterpreter::Missing;
}

ToolCommand MakeEspotaCommand(const EspotaInvocation& in) {
    const QStringList arguments = UploaderArguments(in);
    if (IsPythonUploader(in.espotaPath)) {
        return {PythonInterpreter(), QStringList{in.espotaPath} + arguments};
    }
    return {in.espotaPath, arguments};
}

QString EspotaCommandForLog(const EspotaInvocation& in) {
    // The command that runs, so the log names the interpreter where one is used.
    EspotaInvocation masked = in;
    masked.password = kMaskedPassword;
    const ToolCommand command = MakeEspotaCommand(masked);
    QStringList words{Quoted(command.program)};
    for (const QString& word : command.arguments) {
        const bool path = word == in.espotaPath || word == in.firmwarePath;
        words << (path ? Quoted(word) : word);
    }
    return words.join(QLatin1Char(' '));
}

uint16_t HostPortSetting(const QString& text) {
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    return ok && port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
}

}  // namespace qvb
