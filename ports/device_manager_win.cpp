#include <QString>
#include <QWidget>

#include <windows.h>

#include <shellapi.h>

#include "ports/device_manager.h"

namespace qvb {

namespace {

// The system folder as Windows reports it (C:\Windows\System32), never a name
// looked up along the search path, where a planted program could answer.
QString SystemFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return QString::fromWCharArray(buffer, static_cast<int>(length));
}

}  // namespace

bool HasDeviceManager() {
    return true;
}

void OpenDeviceManager(QWidget* dialog) {
    const QString folder = SystemFolder();
    if (folder.isEmpty()) {
        return;
    }
    const QString console = folder + QStringLiteral("\\mmc.exe");
    const QString snapIn = QLatin1Char('"') + folder + QStringLiteral("\\devmgmt.msc\"");
    // A failure to start it is not the dialog's business: the user sees no window.
    ShellExecuteW(reinterpret_cast<HWND>(dialog->winId()), L"open",
                  reinterpret_cast<const wchar_t*>(console.utf16()),
                  reinterpret_cast<const wchar_t*>(snapIn.utf16()),
                  reinterpret_cast<const wchar_t*>(folder.utf16()), SW_SHOW);
}

}  // namespace qvb
