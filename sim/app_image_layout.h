#pragma once

#include <QtGlobal>

#include <cstdint>

// Facts of the ESP32 application image format shared by the builder and the
// checker.
namespace qvb::sim::image {

inline constexpr uint8_t kMagic = 0xE9;
inline constexpr int kHeaderSize = 24;
inline constexpr int kSegmentHeaderSize = 8;
inline constexpr int kMaxSegments = 16;
inline constexpr int kChipIdOffset = 12;
inline constexpr int kHashFlagOffset = 23;
inline constexpr uint8_t kChecksumSeed = 0xEF;
inline constexpr int kHashSize = 32;
inline constexpr uint32_t kFlashPageSize = 0x10000;

inline constexpr uint32_t kDromStart = 0x3F400000;
inline constexpr uint32_t kDromEnd = 0x3F800000;
inline constexpr uint32_t kIromStart = 0x400D0000;
inline constexpr uint32_t kIromEnd = 0x40400000;

// The app description sits at the start of the first (DROM) segment.
inline constexpr uint32_t kAppDescLoadAddress = 0x3F400020;
inline constexpr uint32_t kAppDescMagic = 0xABCD5432;
inline constexpr int kAppDescSize = 256;
inline constexpr int kDescVersion = 16;
inline constexpr int kDescProjectName = 48;
inline constexpr int kDescTime = 80;
inline constexpr int kDescDate = 96;
inline constexpr int kDescIdfVersion = 112;
inline constexpr int kDescElfSha = 144;

inline bool IsFlashMapped(uint32_t load) {
    return (load >= kDromStart && load < kDromEnd) || (load >= kIromStart && load < kIromEnd);
}

// Offset of the checksum byte for segments that end at fileEnd: zero padding
// up to 15 modulo 16.
inline qsizetype ChecksumOffset(qsizetype segmentsEnd) {
    return segmentsEnd + ((15 - segmentsEnd % 16) + 16) % 16;
}

}  // namespace qvb::sim::image
