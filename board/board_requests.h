#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "board/main_state.h"
#include "core/host.h"
#include "core/log_pane.h"

namespace qvb {

namespace link {
class LinkEngine;
}

// The main window's requests to the interface board through the link engine
// it is given (UseEngine). Each sends one frame and waits: an "ack wait"
// runs on through NACKs to an acknowledgement or its time-out, a "short wait"
// takes the first answer within 2000 ms. All return true only when the board
// acknowledged. Without an engine every request fails.
//
// Once the program is asked to end (MainState::stopRequested) an ack wait
// gives up at once, however long its time-out (boardWaitMs may be minutes),
// except in the restore that puts the board's mode back: that one is bounded
// by its own short time-outs and is what the end is waiting for.
class BoardRequests {
public:
    BoardRequests(AppLog& log, MainState& state) : log_(log), state_(state) {}

    enum class OnStop { GiveUp, WaitOn };

    bool GetOperationMode(uint16_t& place, uint32_t timeoutMs);
    bool SetOperationMode(uint16_t word, uint32_t timeoutMs, OnStop onStop = OnStop::GiveUp);
    bool RestartBoard(uint32_t timeoutMs, OnStop onStop = OnStop::GiveUp);
    bool ReadTargetId();
    bool ReadRomVersion();
    bool ReadModelName();
    bool ReadWifiCredentials(QString& ssid, QString& password, uint32_t timeoutMs);
    bool ReadTcpIpParameters(BoardNetworkParams& record, uint32_t timeoutMs);
    // Both reads acknowledged: the TCP link settings follow the answers
    // (RefreshLinkSettings).
    bool ReadNetworkParameters(uint32_t timeoutMs);

    // How a request's hex dump is logged while the engine's debug switch is
    // on: not at all (the frame carries a secret), as a diagnostic line, or
    // shown always (the access-point request at the caller's wish).
    enum class Dump { None, Diagnostic, Always };

    // Shared by every sender of the main window: builds the request frame
    // with the engine's reader ID, writes its dump, and sends it.
    bool Send(const QByteArray& data, Dump dump = Dump::Diagnostic);
    bool AckWait(uint32_t timeoutMs, OnStop onStop = OnStop::GiveUp);
    bool ShortWait();
    // The engine's response buffer: the ACK, NACK or gate frame it kept last,
    // STX first, zeros after its CR.
    QByteArray Answer() const;

    // The engine from the start-up connection to the close; null before and
    // after, when every request fails.
    void UseEngine(link::LinkEngine* engine) { engine_ = engine; }
    link::LinkEngine* Engine() const { return engine_; }

private:
    bool ReadParameter(uint8_t param, uint32_t timeoutMs);

    AppLog& log_;
    MainState& state_;
    link::LinkEngine* engine_ = nullptr;
};

}  // namespace qvb
