#include <QFileInfo>
#include <QStringList>

#include "ports/port_source.h"

namespace qvb {

std::vector<PortInfo> PlatformExtraPorts() {
    std::vector<PortInfo> ports;
    const QStringList paths =
        qEnvironmentVariable("QVB_EXTRA_PORTS").split(u':', Qt::SkipEmptyParts);
    for (const QString& path : paths) {
        // Only present devices are listed: a simulator that has ended leaves
        // its PTY path behind in the environment.
        if (QFileInfo::exists(path)) {
            ports.push_back({path, QString()});
        }
    }
    return ports;
}

}  // namespace qvb
