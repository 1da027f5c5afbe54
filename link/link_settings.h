#pragma once

#include <QString>

#include "link/transport.h"

namespace qvb {
struct Settings;
}

namespace qvb::link {

// How the PC reaches the reader: the "UseUSB" setting, 0 for the serial port
// and 2 for TCP; any other value means no link.
enum class LinkType { Serial, None, Tcp };
inline constexpr int kUseUsbSerial = 0;
inline constexpr int kUseUsbTcp = 2;
LinkType LinkTypeFor(int useUsbSetting);

// Over TCP the PC either connects to the reader or listens for it.
enum class TcpRole { Client, Server };

// Everything the engine needs to know about its link, from the settings file.
struct LinkSettings {
    LinkType type = LinkType::None;
    // The n of COMn, and the device to open in its place when the settings
    // keep one (for example /dev/ttyUSB0).
    int comPort = 1;
    QString comPortDevice = {};
    int speedCode = 0;
    int parityCode = 0;
    TcpRole tcpRole = TcpRole::Client;
    // Where the reader listens, when the PC connects to it.
    QString readerAddress = {};
    int readerPort = 0;
    // Where the PC listens and whom it lets in, when the reader connects.
    int listenPort = 0;
    TcpServerAddresses listen = {};
};

LinkSettings LinkSettingsFrom(const Settings& settings);

}  // namespace qvb::link
