#pragma once

#include <QString>

#include <cstdint>

#include "ota/tool_runner.h"
#include "ota/upload_diagnosis.h"

namespace qvb {

struct EspotaInvocation {
    QString espotaPath;     // Settings::espOtaPath
    uint32_t boardAddress;  // OTAAddr, first octet most significant
    uint16_t boardPort;     // OTAPort
    QString password;       // the OTA password
    QString firmwarePath;   // "UOf.bin"
    // Settings::otaHostPort: the PC's fixed port, 0 = the uploader picks one.
    uint16_t hostPort = 0;
};

// python3 in the absolute entries of a PATH value (relative ones are
// skipped); empty when there is none.
QString FindPython(const QString& pathVariable);
// FindPython on the program's PATH at the first call. Empty when there is
// none: the uploader then fails to start, a tool error.
QString PythonInterpreter();

// Whether the uploader at this path needs python3 and whether there is one.
UploaderInterpreter InterpreterFor(const QString& espotaPath);

// The uploader's argument list: -i, -p, -P (only with a fixed PC port), --auth=, -f. A ".py"
// uploader is run with PythonInterpreter(), everything else directly.
ToolCommand MakeEspotaCommand(const EspotaInvocation& in);

// The command as the log shows it, quoted as a command line would be, with
// the interpreter of a ".py" uploader first and the password replaced by
// asterisks.
QString EspotaCommandForLog(const EspotaInvocation& in);

// The setting OtaHostPort as a port: empty, 0, or anything but a number from
// 1 to 65535 gives 0, which leaves the port to the uploader.
uint16_t HostPortSetting(const QString& text);

}  // namespace qvb
