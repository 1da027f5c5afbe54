#include <QWidget>

#include <windows.h>

#include <shellapi.h>

#include "ports/device_manager.h"

namespace qvb {

bool HasDeviceManager() {
    return true;
}

void OpenDeviceManager(QWidget* dialog) {
    // A failure to start it is not the dialog's business: the user sees no window.
    ShellExecuteW(reinterpret_cast<HWND>(dialog->winId()), L"open", L"devmgmt.msc", L"", L"",
                  SW_SHOW);
}

}  // namespace qvb
