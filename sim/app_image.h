#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "resources/firmware/firmware_info.h"

namespace qvb::sim {

// The fields of an ESP32 application description that this system reads.
struct AppDescription {
    QByteArray version;
    QByteArray projectName;
    QByteArray compileTime;
    QByteArray compileDate;
    QByteArray idfVersion;
};

// What BuildAppImage writes. The size is exact and must be a multiple of 16.
struct AppImageOptions {
    qsizetype size = 1616880;
    // Marked as a test image, so no updater mistakes it for real firmware.
    AppDescription description{"1050QVB00", kTestImageProjectName, "00:00:00", "Jan  1 2026",
                               "v4.4.7"};
};

// Smallest image BuildAppImage can lay out: the flash-mapped code segment
// has to sit at its 64 KiB-aligned file offset.
inline constexpr qsizetype kMinAppImageSize = 0x10000 + 0x100;

// A valid application image (header, extended header for the ESP32, DROM with
// the app description, DRAM, IRAM, a padding segment, IROM, checksum and the
// appended SHA-256), filled deterministically. Empty when the size does not fit.
QByteArray BuildAppImage(const AppImageOptions& options);

enum class ImageFault {
    None,
    TooShort,
    BadMagic,
    BadSegmentCount,
    WrongChip,
    SegmentOutsideFile,
    SegmentLengthNotAligned,
    MisplacedFlashSegment,
    BadChecksum,
    BadHash,
    WrongLength,
    NoAppDescription,
};

struct ImageCheck {
    ImageFault fault = ImageFault::None;
    QString detail;  // readable reason when fault != None
    AppDescription description;
    bool Ok() const { return fault == ImageFault::None; }
};

// Validates an application image the way the board does after an upload:
// magic, segments inside the file, flash-mapped segments at their aligned
// offsets, checksum, appended SHA-256, total length and the app description.
ImageCheck CheckAppImage(const QByteArray& image);

}  // namespace qvb::sim
