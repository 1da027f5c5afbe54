#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/deadline.h"
#include "core/host.h"
#include "core/log_pane.h"
#include "core/message_boxes.h"
#include "link/bad_frame_flood.h"
#include "link/frame.h"
#include "link/frame_assembler.h"
#include "link/link_settings.h"
#include "link/rx_ring.h"
#include "link/serial_settings.h"
#include "link/transport.h"

namespace qvb::link {

// RespKind: what the dispatcher saw last (0 after every send).
enum RespKindCode {
    kKindNone = 0,
    kKindAck = 2,
    kKindResultText = 3,
    kKindTagTextD = 4,
    kKindMultiTag = 5,
    kKindNack = 6,
    kKindUid2 = 7,
    kKindTagTextL = 8,
    kKindGate = 9,
    kKindLcd = 10,
    kKindTagType = 11,
};

// Time-outs of the engine, in milliseconds.
inline constexpr uint32_t kResponseWaitMs = 2000;    // WaitResponse
inline constexpr uint32_t kLinkStateWaitMs = 12000;  // WaitLinkState
inline constexpr int kLinkStatePollMs = 10;          // sleep between WaitLinkState checks
inline constexpr int kResetPulseMs = 100;            // DTR low time of the hardware reset
// Empty drains (50 ms ticks) after which a half-received frame is dropped.
inline constexpr int kIdleDrains = 100;

// What the engine needs from its surroundings besides the settings.
struct LinkSeams {
    Host& host;
    MessageBoxes& boxes;
    QString iniPath;  // the settings file that holds section "ComDebug"
    // Empty: the real transport for the link type. Tests and the simulator
    // hand in their own (see MemoryTransport).
    TransportFactory transport = {};
};

// The link engine: the one object every frame to and from the reader goes
// through. A QObject that is never shown; owned by the main window from the
// start-up connection to the close.
class LinkEngine final : public QObject, private TransportSink {
public:
    LinkEngine(const LinkSettings& settings, LogPane* logPane, LinkSeams seams,
               QObject* owner = nullptr);
    ~LinkEngine() override;

    // --- link ---------------------------------------------------------------
    bool IsLinkOpen() const;
    void OpenLink();
    void ReopenLink(uint8_t portNo);
    bool WaitLinkState(LinkState state);
    // Bytes handed to the transport; 0 when nothing could be sent.
    int SendData(const uint8_t* bytes, int count);
    int SendData(const QByteArray& frame);
    // One log line when fDebugLog is on or the line is LogLine::Always.
    void WriteLog(const QString& text, LogLine line) override;
    // Section "ComDebug" of the settings file.
    void LoadComDebug();
    // False when the file was left unchanged (read-only, not creatable,
    // custom rate, write failure).
    bool SaveComDebug();
    // The engine's part of the main window's close.
    void Close();

    // --- receiving and waiting --------------------------------------------
    void ReceiveProc();
    // A wait takes its answer as soon as the bytes are in rather than on the
    // next receive tick: a write makes some thirty requests, and half a tick
    // each added most of a second. Only a drain that finds bytes runs here,
    // so the empty drains that drop a half-received frame stay the tick's.
    void TakeArrivedFrames();
    bool WaitResponse();
    // giveUp, when given, ends the wait early (false, nothing logged).
    bool WaitResponseKind(int kind, uint32_t timeoutMs, const std::function<bool()>& giveUp = {});
    void RequestRomVersion();
    void RequestModelName();
    void ReportPortError(const QString& errorText) override;

    // --- dispatch (called by ReceiveProc for every good frame) --------------
    void DispatchResponse();
    void CheckResultText(const QString& text);

    // --- what the main window uses ------------------------------------------
    // ReceiveTick: receive processing when the link is not serial or the
    // serial port is open.
    void ReceiveTick();
    // The hardware reset: RTS on, DTR on, DTR off, 100 ms, DTR on. Only while the
    // serial port is open.
    void ResetBoardLines();
    bool IsSerialOpen() const;
    // For the start-up log: the serial port's name and speed text.
    QString PortName() const { return serial_.portName; }
    QString SpeedText() const { return link::SpeedText(serial_); }
    const SerialSettings& PortSettings() const { return serial_; }

    // --- state other parts read ---------------------------------------------
    LinkType Type() const { return settings_.type; }
    LinkState State() const { return linkState_; }
    uint8_t IDNo = 0;
    int fDebugLog = 0;
    int fRxTrace = 0;
    // Read from section "ComDebug" and written back as they were, for the
    // reader's debug tools; nothing in this program uses them.
    int dispCont1 = 1;
    int maxRecNo = 200;
    // The last ACK, NACK or gate frame, STX to CR; zero after its CR. LEN at
    // index 3, DATA from index 4.
    std::array<uint8_t, kMaxFrameSize> RecvBuf{};
    int RespKind = kKindNone;
    int fUpdateResult = 0;
    int fUpdateOK = 0;

private:
    // TransportSink
    bool Enqueue(const uint8_t* data, int n) override;
    void SetLinkState(LinkState state) override { linkState_ = state; }
    void ResetReceive() override;

    std::unique_ptr<Transport> MakeTransport(const TransportFactory& factory);
    QString PortNameFor(int portNo) const;
    void CloseForReopen();
    void OpenSerial();
    bool ResponseVerdict(bool boxOnNackZero);
    void DrainRing();
    // The RX trace of one received byte; before is how many bytes of its
    // frame had arrived before it.
    QString TraceText(uint8_t byte, int before, FrameAssembler::Result result) const;
    void ReportBadFrame();
    // The bad frames the drain only counted, in one line.
    void LogCountedBadFrames();
    void KeepFrame(int kind);
    void NoteUnaskedFrame(int kind);

    Host& host_;
    MessageBoxes& boxes_;
    QString iniPath_;
    LinkSettings settings_;
    int portNo_;  // the port number now in use
    LogPane* logPane_;
    Deadline deadline_;
    SerialSettings serial_;
    RxRing ring_;
    FrameAssembler assembler_;
    BadFrameFlood badFrames_;
    int idleDrainsLeft_ = 0;
    bool draining_ = false;
    LinkState linkState_ = LinkState::Down;
    int recvSize_ = 0;  // bytes of RecvBuf the last kept frame used
    std::unique_ptr<Transport> transport_;
};

}  // namespace qvb::link
