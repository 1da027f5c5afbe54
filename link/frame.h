#pragma once

#include <QByteArray>

#include <cstdint>

namespace qvb::link {

// Reader frame: STX, ID, CMD, LEN, LEN data bytes, ETX, SUM, CR.
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kCr = 0x0D;
inline constexpr int kFrameOverhead = 7;
inline constexpr int kMaxFrameSize = 255 + kFrameOverhead;

// The one request command of the tool: the interface-board command.
inline constexpr uint8_t kCmdBoard = 0x45;

// Response codes (offset 2 of a received frame).
enum RespCode : uint8_t {
    kAck = 0x30,
    kNack = 0x31,
    kResultText = 0x44,
    kMessage = 0x45,
    kGateReport = 0x47,
    kUid2Report = 0x49,
    kTagTextReportL = 0x4C,
    kLcdReport = 0x62,
    kTagTextReportD = 0x64,
    kMultiTagReport = 0x69,
    kTagTypeReport = 0x6C,
};

// Board sub-commands (DATA[0] of a request).
enum SubCmd : uint8_t {
    kSubReadState = 0x00,
    kSubSetMode = 0x01,
    kSubReadParam = 0x03,
    kSubWriteParam = 0x04,
    kSubTargetId = 0x05,
    kSubRestart = 0x0A,
    kSubPrepareOta = 0x0B,
    kSubRomVersion = 0x90,
    kSubModelName = 0x93,
};

// Low 8 bits of the sum of STX through ETX; the count comes from the frame's
// own LEN byte (offset 3), so exactly LEN + 5 bytes are read.
uint8_t FrameSum(const uint8_t* frame);
inline uint8_t FrameSum(const QByteArray& frame) {
    return FrameSum(reinterpret_cast<const uint8_t*>(frame.constData()));
}

// The one frame builder every sender uses. data must hold at most 255 bytes.
QByteArray BuildFrame(uint8_t id, uint8_t cmd, const QByteArray& data);
// A request of the tool: command 0x45 with the sub-command first in data.
inline QByteArray BuildRequest(uint8_t id, const QByteArray& data) {
    return BuildFrame(id, kCmdBoard, data);
}

}  // namespace qvb::link
