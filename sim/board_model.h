#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "link/frame_assembler.h"
#include "sim/scenario.h"

namespace qvb::sim {

// Bytes the board puts on the link at a given time (the caller's clock, in ms).
struct Output {
    uint32_t atMs;
    QByteArray bytes;
};

// What the board keeps across requests. Public so that tests and the program's
// final state line can look at it.
struct BoardState {
    uint16_t modeWord = 3;    // stored operating mode word
    uint16_t activeMode = 3;  // mode the board runs since its last start
    QByteArray romVersion;
    QByteArray modelName;
    uint16_t targetId = 0;
    QByteArray ssid = "QVB-LAN";
    QByteArray password = "qvb-lan-pass";
    // The TCP/IP parameter record as it travels (parameter 4).
    std::array<uint8_t, 25> tcpIpBlock{};
    int restarts = 0;
    int requests = 0;  // good request frames received
    int answers = 0;   // answer frames sent
    // Set by the prepare request (0B); cleared by a restart.
    std::optional<uint32_t> preparedAtMs;
    // Version of an image that was uploaded and reported good; it becomes the
    // ROM version at the next restart.
    std::optional<QByteArray> pendingVersion;
};

// Outcome of an OTA upload as the board's receiver saw it.
struct UploadOutcome {
    bool good = false;
    // Version of a good application image; none for a filesystem image, which
    // leaves the ROM version alone.
    std::optional<QByteArray> version;
};

// The interface board's side of the reader protocol: bytes in, in any chunking,
// answer frames out, each with the time it is due. It holds no clock of its own;
// every call passes the caller's current time in milliseconds.
//
// A request whose SUM is wrong is answered with NACK 0x42 (command checksum
// error), as the reader firmware does for any corrupted command; a frame whose
// CR position holds another byte never completes and gets no answer (the byte
// after it goes with it, as frames are assembled on both sides). A request
// with an unknown command or sub-command gets NACK 0x44, one with the wrong
// number of data bytes NACK 0x41.
class BoardModel {
public:
    struct Reply {
        uint8_t code;  // response code: acknowledgement or NACK
        QByteArray data;
    };

    explicit BoardModel(Scenario scenario = {});

    std::vector<Output> Receive(const QByteArray& bytes, uint32_t nowMs);
    // The OTA receiver reports the end of an upload; the board answers with its
    // result text "OK" or "BR" on the link.
    std::vector<Output> FinishUpload(const UploadOutcome& outcome, uint32_t nowMs);
    // True once the PC has joined the access point, which is also when the OTA
    // receiver listens.
    bool PcJoined(uint32_t nowMs) const;

    // Sees every completed request frame, good or with a bad SUM (for traces).
    void SetFrameObserver(std::function<void(const QByteArray& frame, bool good)> observer) {
        observer_ = std::move(observer);
    }

    const BoardState& State() const { return state_; }
    const Scenario& GetScenario() const { return scenario_; }

private:
    void HandleFrame(const QByteArray& frame, uint32_t nowMs, std::vector<Output>& out);
    // The NACK code the scenario answers this request with, if any.
    std::optional<uint8_t> NackCodeFor(const QByteArray& data) const;
    Reply Answer(const QByteArray& data, uint32_t nowMs);
    Reply AnswerParamRead(uint8_t param) const;
    Reply AnswerParamWrite(const QByteArray& data);
    void Restart();
    QByteArray StateAnswer(uint32_t nowMs) const;
    QByteArray ApInfoAnswer() const;
    void Emit(uint8_t code, const QByteArray& data, uint32_t atMs, std::vector<Output>& out);

    Scenario scenario_;
    BoardState state_;
    link::FrameAssembler assembler_;
    bool setModeDelayUsed_ = false;
    uint8_t lastId_ = 0;
    std::function<void(const QByteArray&, bool)> observer_;
};

}  // namespace qvb::sim
