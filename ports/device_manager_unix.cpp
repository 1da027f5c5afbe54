/*
 * Reports that there is no device manager and makes opening one do nothing.
 */
#include "ports/device_manager.h"

namespace qvb {

bool HasDeviceManager() {
    return false;
}

void OpenDeviceManager(QWidget*) {}

}  // namespace qvb
