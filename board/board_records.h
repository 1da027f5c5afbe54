#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qvb {

// The numbers of the board's parameters in the read and write requests.
inline constexpr uint8_t kParamSsid = 2;
inline constexpr uint8_t kParamPassword = 3;
inline constexpr uint8_t kParamTcpIp = 4;

// The board's Wi-Fi and TCP/IP parameters (parameters 2, 3 and 4).
struct BoardNetworkParams {
    QString SSID;
    QString Password;
    uint8_t NetFlags = 0;  // bit 5: DHCP; bit 6: access-point mode; others carried
    uint32_t NetMask = 0;
    uint16_t TcpPort = 0;
    uint32_t IpAddr = 0;  // first octet of the dotted form most significant
    uint16_t ServPort = 0;
    uint32_t ServAddr = 0;
    uint32_t Extra1 = 0;
    uint32_t Extra2 = 0;
};

inline constexpr int kTcpIpBlockSize = 25;
inline constexpr uint8_t kDhcpBit = 1u << 5;
inline constexpr uint8_t kApModeBit = 1u << 6;

// The 25-byte block as it travels, every multi-byte field little-endian.
QByteArray EncodeTcpIpBlock(const BoardNetworkParams& p);
// Reads the block fields (not SSID and password) from 25 bytes.
void DecodeTcpIpBlock(const uint8_t* block, BoardNetworkParams& p);

// The board's access point and OTA endpoint as the write uses them.
struct WiFiAp {
    QString APName;
    QString APPassword;  // the configured password the user types to join
    uint16_t OTAPort = 0;
    uint32_t OTAAddr = 0;
};

// Little-endian readers over a byte position that advances.
uint16_t ReadLE16(const uint8_t* bytes, int& pos);
uint32_t ReadLE32(const uint8_t* bytes, int& pos);

}  // namespace qvb
