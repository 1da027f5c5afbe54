#pragma once

#include <QString>

#include <cstdint>

#include "board/board_records.h"
#include "board/board_requests.h"
#include "board/config_values.h"
#include "board/main_context.h"
#include "core/log_pane.h"

namespace qvb {

// The settings dialog as the parameter setting drives it.
class ConfigDialogPort {
public:
    virtual ~ConfigDialogPort() = default;
    // Loads inOut into a new dialog owned by the main window and shows it
    // modally. On OK the dialog's values replace inOut and the result is true;
    // anything else leaves inOut as it was.
    virtual bool Run(ConfigDialogValues& inOut) = 0;
};

// Every parameter write waits this long for the board's acknowledgement.
inline constexpr uint32_t kParameterWriteTimeoutMs = 2000;

// The writes of the board's parameters (sub-command 04): 2 SSID, 3 password,
// 4 the TCP/IP block.
class ParameterWrites {
public:
    ParameterWrites(AppLog& log, BoardRequests& board) : log_(log), board_(board) {}

    // Writes the SSID, then the password (the SSID is always sent again, so
    // the board gets the pair). True when the password write is acknowledged.
    // A text that does not fit a parameter frame sends neither.
    bool WriteWifiCredentials(const QString& ssid, const QString& password, uint32_t timeoutMs);
    // Writes the 25-byte block of the record. True when acknowledged.
    bool WriteTcpIpParameters(uint32_t timeoutMs, const BoardNetworkParams& record);

private:
    bool WriteParameter(uint8_t param, const QByteArray& value, bool dumpFrame, uint32_t timeoutMs);

    AppLog& log_;
    BoardRequests& board_;
};

// What the settings dialog shows: the writer settings and the board's
// network parameters as read at start.
ConfigDialogValues ConfigValuesFrom(const Settings& settings, const BoardNetworkParams& net);

// The hidden "パラメータ設定..." command: shows the settings dialog and, after
// OK, takes the writer settings back and writes what changed of the board's
// Wi-Fi credentials and TCP/IP block. The new values stay in memory (and the
// PC-side link settings follow them) whatever the board answers. Returns true
// when every write made was acknowledged (also when nothing had to be
// written); false when one was not or the dialog was cancelled.
bool SetBoardParameters(MainContext& ctx, BoardRequests& board, ConfigDialogPort& dialog);

}  // namespace qvb
