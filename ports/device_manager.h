#pragma once

class QWidget;

namespace qvb {

// The system's own view of the serial devices, behind "ポートの確認...": the
// Device Manager on Windows. Other systems have no such tool, so the button
// is hidden there. One file per platform defines these.
bool HasDeviceManager();
// Opens it without waiting; the dialog stays open and usable.
void OpenDeviceManager(QWidget* dialog);

}  // namespace qvb
