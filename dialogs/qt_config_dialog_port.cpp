/*
 * Runs one modal dialog per call and writes inOut only on acceptance, so cancelling leaves it
 * unchanged.
 */
#include "dialogs/qt_config_dialog_port.h"

#include "dialogs/config_dialog.h"

namespace qvb {

bool QtConfigDialogPort::Run(ConfigDialogValues& inOut) {
    ConfigDialog dialog(boxes_, mainWindow_, picker_);
    dialog.Load(inOut);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    inOut = dialog.Values();
    return true;
}

}  // namespace qvb
