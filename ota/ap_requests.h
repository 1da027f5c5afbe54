#pragma once

#include <cstdint>
#include <functional>

#include "board/board_requests.h"
#include "board/main_context.h"

namespace qvb {

// The requests the write needs to reach the board over Wi-Fi: its access
// point, the preparation for the update, and the wait until the PC has joined.
class ApRequests {
public:
    ApRequests(MainContext& ctx, BoardRequests& board) : ctx_(ctx), board_(board) {}

    // Access point name, address and port into record; lines logged with the
    // the line kind the caller asks for. The record is untouched unless accepted.
    bool ReadApInfo(WiFiAp& record, LogLine line);
    // Sent just before the user is asked to join; reopens a closed link first.
    // The mode value and the trailing 0x01 mean what the board's firmware
    // makes of them; the write sends kOtaPrepareMode with the byte.
    enum class TrailingByte { Omitted, Sent };
    static constexpr uint8_t kOtaPrepareMode = 2;
    bool PrepareOta(uint8_t modeValue, TrailingByte trailing);
    // The status answer: accepted once it reports the PC joined.
    bool ReadOtaEndpoint(uint16_t& port, uint32_t& address);
    // Repeats ReadOtaEndpoint every 500 ms until accepted or timeoutMs passed
    // (looked at between requests). elapsedMs feeds the "Connection: " line.
    bool WaitApConnection(uint16_t& port, uint32_t& address, uint32_t timeoutMs,
                          const std::function<int64_t()>& elapsedMs);

private:
    bool Request(const QByteArray& data, LogLine line);

    MainContext& ctx_;
    BoardRequests& board_;
};

}  // namespace qvb
