/*
 * Lays out a synthetic ESP32 application image in memory, byte for byte reproducible from its
 * options. The header comes first, then five segments, each folding its data into one running
 * checksum, then the checksum byte and a SHA-256 over everything before it. The order of the
 * appends is the file layout: the padding is computed from the size reached so far, and the last
 * segment absorbs the rest of the requested size.
 */
#include <QCryptographicHash>

#include "sim/app_image.h"
#include "sim/app_image_layout.h"

namespace qvb::sim {
namespace {

using namespace image;

constexpr uint32_t kDramLoad = 0x3FFB0000;
constexpr uint32_t kIramLoad = 0x40080000;
constexpr uint32_t kIromLoad = kIromStart + 0x20;
constexpr int kDromLength = 0x800;
constexpr int kDramLength = 0x200;
constexpr int kIramLength = 0x400;
// Must stay inside the IRAM segment, here 0x10 bytes into its 0x400.
constexpr uint32_t kEntry = kIramLoad + 0x10;
constexpr uint8_t kSpiModeDio = 2;
constexpr uint8_t kFlash4Mb40MHz = 0x20;
constexpr uint8_t kWpDisabled = 0xEE;
constexpr uint16_t kMaxChipRevision = 399;

// Writes the lowest byte first into space that must already exist: 399 (0x18F) in two bytes
// becomes 8F 01.
void PutLe(QByteArray& out, int at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A 32-byte field takes at most 31 bytes of text. Replacing as many bytes as are inserted keeps
// every later field at its offset; the rest of the field stays zero from the caller's fill.
void PutText(QByteArray& out, int at, const QByteArray& text, int field) {
    const QByteArray cut = text.left(field - 1);  // keeps the terminating NUL
    out.replace(at, cut.size(), cut);
}

// Code-like filler: deterministic so the same arguments give the same file.
QByteArray Filler(int length, uint32_t seed) {
    QByteArray bytes(length, Qt::Uninitialized);
    // A zero state would stay zero through every shift and XOR, so the lowest bit is forced on.
    uint32_t x = seed | 1;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

QByteArray AppDescriptionBytes(const AppDescription& d) {
    QByteArray desc(kAppDescSize, '\0');
    PutLe(desc, 0, kAppDescMagic, 4);
    PutText(desc, kDescVersion, d.version, 32);
    PutText(desc, kDescProjectName, d.projectName, 32);
    PutText(desc, kDescTime, d.compileTime, 16);
    PutText(desc, kDescDate, d.compileDate, 16);
    PutText(desc, kDescIdfVersion, d.idfVersion, 32);
    // Derived from name and version, so it repeats for equal inputs and ignores the date and time
    // fields.
    const QByteArray elfSha =
        QCryptographicHash::hash(d.projectName + d.version, QCryptographicHash::Sha256);
    desc.replace(kDescElfSha, elfSha.size(), elfSha);
    return desc;
}

// The checksum covers segment data only, not the load address and length written before it. It is
// passed by reference and must run through all segments in file order of calls without being
// reset.
void AppendSegment(QByteArray& image, uint32_t load, const QByteArray& data, uint8_t& checksum) {
    for (const char b : data) {
        checksum ^= static_cast<uint8_t>(b);
    }
    const int at = image.size();
    image.resize(at + kSegmentHeaderSize);
    PutLe(image, at, load, 4);
    PutLe(image, at + 4, static_cast<uint32_t>(data.size()), 4);
    image.append(data);
}

QByteArray Header(int segments) {
    QByteArray h(kHeaderSize, '\0');
    h[0] = static_cast<char>(kMagic);
    h[1] = static_cast<char>(segments);
    h[2] = static_cast<char>(kSpiModeDio);
    h[3] = static_cast<char>(kFlash4Mb40MHz);
    PutLe(h, 4, kEntry, 4);
    h[8] = static_cast<char>(kWpDisabled);
    PutLe(h, 17, kMaxChipRevision, 2);
    h[kHashFlagOffset] = 1;
    return h;
}

}  // namespace

QByteArray BuildAppImage(const AppImageOptions& options) {
    // The upper limit also keeps the casts to int below in range.
    if (options.size < kMinAppImageSize || options.size % 16 != 0 ||
        options.size > 16 * 1024 * 1024) {
        return {};
    }
    // The count must match the number of AppendSegment calls below.
    QByteArray image = Header(5);
    uint8_t checksum = kChecksumSeed;
    QByteArray drom = AppDescriptionBytes(options.description);
    drom += Filler(kDromLength - kAppDescSize, 0x3F40);
    AppendSegment(image, kAppDescLoadAddress, drom, checksum);
    AppendSegment(image, kDramLoad, Filler(kDramLength, 0x3FFB), checksum);
    AppendSegment(image, kIramLoad, Filler(kIramLength, 0x4008), checksum);

    // Padding segment so that the IROM data lands on its page offset.
    const qsizetype paddingHeader = image.size();
    // Two segment headers lie between here and the IROM data: the padding's own and the IROM's.
    // The next step moves the offset up until it equals the load address modulo the page size.
    // With a 0x10000 page and an address ending in 0x0020, 0xE40 moves by 0xF1E0 to 0x10020; an
    // offset that already fits moves by 0.
    qsizetype iromData = paddingHeader + 2 * kSegmentHeaderSize;
    iromData += ((kIromLoad % kFlashPageSize) - iromData % kFlashPageSize + kFlashPageSize) %
                kFlashPageSize;
    AppendSegment(
        image, 0,
        QByteArray(static_cast<int>(iromData - paddingHeader - 2 * kSegmentHeaderSize), '\0'),
        checksum);

    // IROM takes whatever is left so the file ends exactly at the requested size.
    const qsizetype segmentsEnd = iromData + (options.size - kHashSize - 1 - iromData) / 4 * 4;
    AppendSegment(image, kIromLoad, Filler(static_cast<int>(segmentsEnd - iromData), 0x400D),
                  checksum);

    image.resize(ChecksumOffset(image.size()), '\0');
    image.append(static_cast<char>(checksum));
    // The hash is taken before append changes the image, so it includes the checksum byte but not
    // itself.
    image.append(QCryptographicHash::hash(image, QCryptographicHash::Sha256));
    return image;
}

}  // namespace qvb::sim
