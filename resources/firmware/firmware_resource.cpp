/*
 * Forms the path at compile time by joining the QVB_FIRMWARE_ID string literal to the prefix.
 */
#include "resources/firmware/firmware_resource.h"

namespace qvb {

QString FirmwareResourcePath() {
    return QStringLiteral(":/firmware/" QVB_FIRMWARE_ID);
}

}  // namespace qvb
