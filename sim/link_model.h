#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace qvb::sim {

// ArduinoOTA reads the uploader's connection into a static buffer of this
// size (libraries/ArduinoOTA/src/ArduinoOTA.cpp of the ESP32 Arduino core).
inline constexpr int64_t kBoardReadBytes = 1'460;

// Knobs of the modelled Wi-Fi link between the PC and the board's OTA
// receiver. The defaults stand for the board's own soft access point with
// the ESP32 Arduino core; sim/README.md gives their sources.
struct LinkKnobs {
    int64_t rttUs = 10'000;
    // PC to board, what the radio carries of TCP payload.
    int64_t linkRateKbps = 10'000;
    // What the board writes to flash, erase included, averaged over a sector.
    int64_t flashRateKbps = 2'000;
    // lwIP's TCP_WND: CONFIG_LWIP_TCP_WND_DEFAULT, 4 x the core's MSS of 1436.
    int64_t windowBytes = 5'744;
    // The core's CONFIG_LWIP_TCP_MSS: how the PC's stream is cut into segments.
    int64_t segmentBytes = 1'436;
    int64_t readBytes = kBoardReadBytes;
    // The updater buffers a flash sector and writes it when full (or at the end).
    int64_t sectorBytes = 4'096;
};

// One read of the board's receive loop: what it took, when it took it, and
// when the byte count it answers reaches the PC (after the flash write the
// read completed, if any, and the way back).
struct BoardRead {
    int64_t bytes = 0;
    int64_t atUs = 0;
    int64_t answerAtPcUs = 0;
};

// The data path of one OTA transfer over the modelled link, in virtual time
// (microseconds on any clock the caller keeps): segments cross the link at
// its rate and arrive half a round trip later; the board reads what has
// arrived, at most readBytes at a time, and stalls for each full sector's
// flash write; the PC may have at most a window of bytes the board has not
// read, as the board's last window update (half a round trip old) told it.
class LinkModel {
public:
    LinkModel(const LinkKnobs& knobs, int64_t imageBytes);

    // Bytes the PC may put on the link at nowUs.
    int64_t SendRoom(int64_t nowUs) const;
    // The PC put `bytes` (at most SendRoom) on the link at nowUs.
    void Send(int64_t bytes, int64_t nowUs);
    // The board's reads done by nowUs since the last call, in order.
    std::vector<BoardRead> Advance(int64_t nowUs);
    // The next moment after nowUs at which a read falls due or the PC's
    // window opens; nothing when neither will happen without another Send.
    std::optional<int64_t> NextChangeUs(int64_t nowUs) const;
    // When an answer the board writes at boardUs reaches the PC.
    int64_t AtPc(int64_t boardUs) const { return boardUs + oneWayUs_; }
    // The moment the board finished its last read, flash write included.
    int64_t BoardFreeUs() const { return boardFreeUs_; }

    int64_t SentBytes() const { return sent_; }
    int64_t ReadBytes() const { return read_; }

private:
    struct Segment {
        int64_t arrivalUs;
        int64_t endOffset;  // bytes sent up to and including this segment
    };
    struct ReadMark {
        int64_t atUs;
        int64_t readTotal;  // bytes read up to and including this read
    };

    int64_t TransmitUs(int64_t bytes) const;
    int64_t FlashUs(int64_t bytes) const;
    // When the next read happens, if data is on the way.
    std::optional<int64_t> NextReadUs() const;
    int64_t ArrivedBy(int64_t atUs) const;
    BoardRead ReadAt(int64_t atUs);

    LinkKnobs knobs_;
    int64_t imageBytes_;
    int64_t oneWayUs_;
    int64_t linkFreeUs_ = 0;
    int64_t sent_ = 0;
    int64_t read_ = 0;
    int64_t boardFreeUs_ = 0;
    int64_t sectorFill_ = 0;
    std::deque<Segment> inFlight_;  // segments not yet read through, in order
    std::vector<ReadMark> reads_;
};

}  // namespace qvb::sim
