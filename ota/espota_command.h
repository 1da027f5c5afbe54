#pragma once

#include <QString>

#include <cstdint>

#include "ota/tool_runner.h"

namespace qvb {

struct EspotaInvocation {
    QString espotaPath;     // App_ESPOta
    uint32_t boardAddress;  // OTAAddr, first octet most significant
    uint16_t boardPort;     // OTAPort
    QString password;       // the OTA password
    QString firmwarePath;   // "UOf.bin"
};

// The absolute path of python3 as found on PATH at the first call ("python3"
// when there is none, so that the run fails as a tool error).
QString PythonInterpreter();

// The uploader's argument list: -i, -p, --auth=, -f. A ".py" uploader is run
// with PythonInterpreter(), everything else directly.
ToolCommand MakeEspotaCommand(const EspotaInvocation& in);

// The command as the log shows it, quoted as a command line would be, with
// the interpreter of a ".py" uploader first and the password replaced by
// asterisks.
QString EspotaCommandForLog(const EspotaInvocation& in);

}  // namespace qvb
