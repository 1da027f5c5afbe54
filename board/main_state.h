#pragma once

#include <QString>

#include <cstdint>

#include "board/board_records.h"
#include "settings/settings.h"

namespace qvb {

// What the main window holds for the whole run and its operations share:
// the settings, the board data read at start and the records of the write.
struct MainState {
    static inline const QString kFirmwareId = QStringLiteral("1050QVB00");

    QString programPath;
    QString iniPath;
    Settings settings;
    QString firmwareId = kFirmwareId;
    QString RomVersion;
    QString modelName;
    QString targetId;        // four hex digits as logged, empty until read
    uint16_t SavedMode = 0;  // the board's mode word as found at start
    // SavedMode came from the board (or from the switch of a USB-mode run):
    // a mode never read is never written back.
    bool savedModeKnown = false;
    BoardNetworkParams NetParam;
    WiFiAp WiFi_AP;
    uint16_t otaEndpointPort = 0;
    uint32_t otaEndpointAddress = 0;
    int usbModeFlag = 0;  // 1 while the board runs in USB mode at the user's request
    // The uploader printed "Error" or "ERROR" during this write.
    bool uploaderReportedError = false;
    // The system asked the program to end: running operations stop waiting
    // for the board or the user and put the board's mode back at once.
    bool stopRequested = false;
};

}  // namespace qvb
