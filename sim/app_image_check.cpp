/*
 * Walks an ESP32 application image from its first byte to its last and returns the first fault
 * met, or the texts of its app description. The checks run in file order, and later ones lean on
 * earlier ones: each segment's bounds are proved before its data is read, and the position after
 * the last segment fixes where the checksum, the optional SHA-256 and the end of the file must be.
 * Moving a check ahead of its size test would read past the array.
 */
#include <QCryptographicHash>

#include "sim/app_image.h"
#include "sim/app_image_layout.h"

namespace qvb::sim {
namespace {

using namespace image;

// Does no bounds check, so the caller must know that at + 3 lies inside b. The casts stop a signed
// char from spreading its sign, and the top byte is widened first so that 0x80 and above do not
// shift into an int's sign bit. Bytes 20 00 40 3F give 0x3F400020.
uint32_t Le32(const QByteArray& b, qsizetype at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// A NUL-terminated text field; a field without NUL is taken whole.
QByteArray Text(const QByteArray& b, qsizetype at, int field) {
    const QByteArray raw = b.mid(at, field);
    const int nul = raw.indexOf('\0');
    return nul < 0 ? raw : raw.left(nul);
}

ImageCheck Fail(ImageFault fault, const QString& detail) {
    return {fault, detail, {}};
}

}  // namespace

ImageCheck CheckAppImage(const QByteArray& img) {
    const qsizetype size = img.size();
    // Lets the fixed header offsets below, up to the hash flag at 23, be read without further
    // tests.
    if (size < kHeaderSize) {
        return Fail(ImageFault::TooShort, QStringLiteral("file shorter than the image header"));
    }
    if (static_cast<uint8_t>(img[0]) != kMagic) {
        return Fail(ImageFault::BadMagic, QStringLiteral("first byte is not 0xE9"));
    }
    const int segments = static_cast<uint8_t>(img[1]);
    if (segments < 1 || segments > kMaxSegments) {
        return Fail(ImageFault::BadSegmentCount, QStringLiteral("%1 segments").arg(segments));
    }
    if (img[kChipIdOffset] != 0 || img[kChipIdOffset + 1] != 0) {
        return Fail(ImageFault::WrongChip, QStringLiteral("chip id is not ESP32"));
    }
    uint8_t checksum = kChecksumSeed;
    qsizetype pos = kHeaderSize;
    uint32_t firstLoad = 0;
    uint32_t firstLength = 0;
    for (int i = 0; i < segments; ++i) {
        if (pos + kSegmentHeaderSize > size) {
            return Fail(ImageFault::SegmentOutsideFile,
                        QStringLiteral("segment %1 header past the end of the file").arg(i));
        }
        const uint32_t load = Le32(img, pos);
        const uint32_t length = Le32(img, pos + 4);
        const qsizetype data = pos + kSegmentHeaderSize;
        // Tested before the bounds, so a bad length that also overruns the file is reported as not
        // aligned.
        if (length % 4 != 0) {
            return Fail(ImageFault::SegmentLengthNotAligned,
                        QStringLiteral("segment %1 length %2").arg(i).arg(length));
        }
        // Must come before the checksum loop, which reads every byte up to data + length.
        if (data + length > size) {
            return Fail(ImageFault::SegmentOutsideFile,
                        QStringLiteral("segment %1 runs past the end of the file").arg(i));
        }
        // Flash is mapped in whole 64 KiB pages, so offset and address must agree within a page.
        // Data of the first segment starts at 24 + 8 = 0x20, which fits load address 0x3F400020.
        if (IsFlashMapped(load) && data % kFlashPageSize != load % kFlashPageSize) {
            return Fail(ImageFault::MisplacedFlashSegment,
                        QStringLiteral("segment %1 at file offset 0x%2 for address 0x%3")
                            .arg(i)
                            .arg(data, 0, 16)
                            .arg(load, 0, 16));
        }
        if (i == 0) {
            firstLoad = load;
            firstLength = length;
        }
        // Only segment data enters the XOR; the image header, segment headers and padding do not.
        for (qsizetype b = data; b < data + length; ++b) {
            checksum ^= static_cast<uint8_t>(img[b]);
        }
        pos = data + length;
    }
    // With segments ending at 100, the padding is 11 bytes and the checksum sits at 111; an end at
    // 111 needs no padding.
    const qsizetype checksumAt = ChecksumOffset(pos);
    if (checksumAt >= size) {
        return Fail(ImageFault::TooShort, QStringLiteral("file ends before the checksum"));
    }
    if (static_cast<uint8_t>(img[checksumAt]) != checksum) {
        return Fail(ImageFault::BadChecksum, QStringLiteral("checksum mismatch"));
    }
    qsizetype end = checksumAt + 1;
    if (img[kHashFlagOffset] == 1) {
        if (end + kHashSize > size) {
            return Fail(ImageFault::TooShort, QStringLiteral("file ends inside the SHA-256"));
        }
        // The digest covers everything before it, including headers, padding and the checksum
        // byte.
        const QByteArray hash = QCryptographicHash::hash(img.left(end), QCryptographicHash::Sha256);
        if (hash != img.mid(end, kHashSize)) {
            return Fail(ImageFault::BadHash, QStringLiteral("SHA-256 mismatch"));
        }
        end += kHashSize;
    }
    if (end != size) {
        return Fail(ImageFault::WrongLength,
                    QStringLiteral("%1 bytes after the end of the image").arg(size - end));
    }
    const qsizetype desc = kHeaderSize + kSegmentHeaderSize;
    // The length test comes before the read: a first segment of at least 256 bytes, already found
    // inside the file, proves that the magic and all the text fields can be read.
    if (firstLoad != kAppDescLoadAddress || firstLength < kAppDescSize ||
        Le32(img, desc) != kAppDescMagic) {
        return Fail(ImageFault::NoAppDescription, QStringLiteral("no app description"));
    }
    ImageCheck ok;
    ok.description = {Text(img, desc + kDescVersion, 32), Text(img, desc + kDescProjectName, 32),
                      Text(img, desc + kDescTime, 16), Text(img, desc + kDescDate, 16),
                      Text(img, desc + kDescIdfVersion, 32)};
    return ok;
}

}  // namespace qvb::sim
