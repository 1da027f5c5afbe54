#include <QStandardPaths>

#include "ota/firmware_file.h"

namespace qvb {

// The per-user configuration folder (~/.config) plays the roaming folder's part.
QString RoamingAppDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

}  // namespace qvb
