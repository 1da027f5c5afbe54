#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>

#include "espota/ota_protocol.h"
#include "sim/link_model.h"

namespace qvb::sim {

// Where the serial link between the PC and the board goes down.
enum class LinkDownAt {
    Never,
    Request,  // right after the board took the chosen request (its answer is lost)
    Upload,   // when the OTA upload's connection is up
    Verdict,  // just before the result text of an upload goes out
};

// Fault and timing knobs of the simulated board. Every field has a command-line
// flag of the same meaning (see scenario_options.h); the defaults describe a
// healthy board.
struct Scenario {
    // What the board reports about itself at power-on.
    QByteArray romVersion = "1040QVB00";
    QByteArray modelName = "PL7-MX-RT01";
    uint16_t targetId = 0x1234;

    // Never answers anything on the link.
    bool silent = false;
    // Ignores the first N good requests (a board that is still booting).
    int silentFirstRequests = 0;
    // Sub-command -> NACK code sent instead of the acknowledgement.
    std::map<uint8_t, uint8_t> nackFor;
    // Parameter number -> NACK code for its reads and writes only.
    std::map<uint8_t, uint8_t> nackForParam;
    // Time between a request and its answer.
    uint32_t answerDelayMs = 2;
    // The first set-mode request is acknowledged only this long after it arrived
    // (a board that re-enumerates its USB port before answering).
    std::optional<uint32_t> setModeAckDelayMs;
    // The PC never shows up on the access point.
    bool neverJoined = false;
    // Time from the prepare request (0B) until the PC counts as joined.
    uint32_t joinDelayMs = 1500;
    // The access point is up and the PC joined from power-on, so an upload can
    // start without the prepare request (handy for standalone uploads).
    bool apUpAtStart = false;
    // Takes the uploader's invitation (and password) but never connects back
    // to the PC, as when the PC's firewall blocks the board's connection.
    bool noConnectBack = false;
    // Reports "BR" after an upload even when the image was good.
    bool resultBr = false;
    // ROM version reported after the update instead of the image's own version.
    std::optional<QByteArray> versionAfterUpdate;
    // Bytes sent before every answer frame (line noise between frames).
    QByteArray garbage;
    // 1-based number of the answer frame whose SUM is corrupted; 0 = none.
    int badSumOnAnswer = 0;
    // The board drops the OTA connection once this many bytes have arrived.
    std::optional<int64_t> dropUploadAtByte;
    // The board stops taking data once this many bytes have arrived, and never
    // gives up on the connection (a stalled Wi-Fi link).
    std::optional<int64_t> stallUploadAtByte;
    // Flips the received byte at this offset (a transfer error the MD5 catches).
    std::optional<int64_t> corruptUploadAtByte;
    // The serial link goes down at this moment; with linkDownForMs it comes
    // back that much later, else it stays down.
    LinkDownAt linkDownAt = LinkDownAt::Never;
    int linkDownAtRequest = 0;  // 1-based good request, for LinkDownAt::Request
    std::optional<uint32_t> linkDownForMs;
    // 1-based good request after whose answer a TCP client link connects
    // anew and leaves its old connection open and unread, as a reader back
    // after a Wi-Fi drop whose old socket is half-open; 0 = never.
    int reconnectAfterRequest = 0;
    // The Wi-Fi link and the board's flash as a model of their pace (round
    // trip, rates, TCP window); none = plain loopback, as fast as it goes.
    std::optional<LinkKnobs> linkModel;
    // OTA password; empty = no authentication.
    QByteArray otaPassword;
    ota::AuthScheme authScheme = ota::AuthScheme::Classic;
    // Access point reported by the board. The address is in the usual numeric
    // form: the first octet of the dotted text is the most significant byte.
    QByteArray apName = "QVB-ESP32-AP";
    uint32_t apAddress = 0xC0A80401;  // 192.168.4.1
    uint16_t otaPort = 3232;
};

}  // namespace qvb::sim
