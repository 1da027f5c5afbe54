#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace qvb {

// Everything the settings dialog shows, loaded before the dialog opens and
// read back after OK, so the caller's logic never touches a widget.
struct ConfigDialogValues {
    // Writer settings, under the names Settings gives them.
    QString espToolPath;
    QString espOtaPath;
    QString partitionTables;
    int32_t spiffsOffset = 0;  // shown as its unsigned 32-bit pattern in hex
    bool writeSpiffs = false;
    int spiSpeed = 0;     // index of "80MHz", "40MHz"
    int spiMode = 0;      // index of "QIO", "DIO", "QOUT", "DOUT"
    int uploadSpeed = 0;  // index of "921600", "115200", "256000", ...

    // The board's Wi-Fi and TCP/IP parameters.
    QString ssid;
    QString password;
    std::array<uint8_t, 4> ipOctets{};  // dotted order: [0] is the most significant byte
    uint16_t tcpPort = 0;
    std::array<uint8_t, 4> maskOctets{};  // same order as the address
    bool apMode = true;                   // read back only: the box is always checked
    int dhcpIndex = 0;                    // 0 fixed address, 1 DHCP

    friend bool operator==(const ConfigDialogValues&, const ConfigDialogValues&) = default;
};

}  // namespace qvb
