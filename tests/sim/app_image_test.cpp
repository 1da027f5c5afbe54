/*
 * Builds ESP32 application images in memory and checks how the image checker and the firmware
 * reader judge them. The tests share one default image; those that damage it take a copy, change a
 * byte or the length, and compare the fault reported. A damaged image can be wrong in several ways
 * at once, so the expected faults also pin down the order in which the checker looks at things.
 */
#include "sim/app_image.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace qvb::sim {
namespace {

// Built on first use and then shared. A test that changes bytes takes its own QByteArray, which
// detaches on the first write and leaves this one as built.
const QByteArray& DefaultImage() {
    static const QByteArray image = BuildAppImage({});
    return image;
}

// The uint8_t casts keep a byte such as 0xCD from being sign-extended, and the top byte is widened
// before its shift so that it cannot reach an int's sign bit. Bytes 32 54 CD AB give 0xABCD5432.
// Four bytes must be present from `at` on.
uint32_t Le32(const QByteArray& b, qsizetype at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

TEST(AppImage, DefaultIsTheEmbeddedImagesShape) {
    const QByteArray& image = DefaultImage();
    ASSERT_EQ(image.size(), 1616880);
    EXPECT_EQ(static_cast<uint8_t>(image[0]), 0xE9);
    const ImageCheck check = CheckAppImage(image);
    ASSERT_TRUE(check.Ok()) << check.detail.toStdString();
    EXPECT_EQ(check.description.version, "1050QVB00");
    EXPECT_EQ(check.description.projectName, kTestImageProjectName);
    EXPECT_EQ(check.description.compileTime, "00:00:00");
    EXPECT_EQ(check.description.compileDate, "Jan  1 2026");
    // Version field at file offset 0x30, app description magic at 0x20.
    EXPECT_EQ(image.mid(0x30, 10), QByteArray("1050QVB00\0", 10));
    // 0x20 is 24 bytes of image header plus 8 of segment header, so the description opens the
    // first segment's data.
    EXPECT_EQ(Le32(image, 0x20), 0xABCD5432u);
}

TEST(FirmwareInfo, TheUpdaterRecognisesTheGeneratedImagesMark) {
    const FirmwareInfo test = ReadFirmwareInfo(DefaultImage());
    EXPECT_EQ(test.version, "1050QVB00");
    EXPECT_TRUE(test.testImage);
    EXPECT_EQ(test.sha256,
              QCryptographicHash::hash(DefaultImage(), QCryptographicHash::Sha256).toHex());

    AppImageOptions real;
    real.size = kMinAppImageSize + 0x100;
    // The version stays at its default, so the two images cannot be told apart by it; the project
    // name has to make the difference.
    real.description.projectName = "pl7_interface_board";
    const FirmwareInfo notTest = ReadFirmwareInfo(BuildAppImage(real));
    EXPECT_EQ(notTest.version, "1050QVB00");
    EXPECT_EQ(notTest.projectName, "pl7_interface_board");
    EXPECT_FALSE(notTest.testImage);

    // Input that is no image gives an empty version, yet its digest is still taken: 32 bytes,
    // written as 64 hex digits.
    const FirmwareInfo garbage = ReadFirmwareInfo(QByteArray(400, '\x55'));
    EXPECT_TRUE(garbage.version.isEmpty());
    EXPECT_FALSE(garbage.testImage);
    EXPECT_EQ(garbage.sha256.size(), 64);
}

// Every flash-mapped segment sits at a file offset equal to its address
// modulo 64 KiB, the way the bootloader maps it.
TEST(AppImage, FlashMappedSegmentsAreAligned) {
    const QByteArray& image = DefaultImage();
    // Segments follow the 24-byte header, with load address and length ahead of the data. The
    // first data byte is at 24 + 8 = 0x20, which fits a load address of 0x3F400020.
    qsizetype pos = 24;
    int flashMapped = 0;
    for (int i = 0; i < image[1]; ++i) {
        const uint32_t load = Le32(image, pos);
        const uint32_t length = Le32(image, pos + 4);
        const bool drom = load >= 0x3F400000 && load < 0x3F800000;
        const bool irom = load >= 0x400D0000 && load < 0x40400000;
        if (drom || irom) {
            ++flashMapped;
            EXPECT_EQ((pos + 8) % 0x10000, load % 0x10000) << "segment " << i;
        }
        pos += 8 + length;
    }
    // Without this count the loop would also pass on an image that has no flash-mapped segment.
    EXPECT_EQ(flashMapped, 2);
}

TEST(AppImage, ExactSizesAndRefusedSizes) {
    for (const qsizetype size : {kMinAppImageSize, qsizetype(200000), qsizetype(1616880)}) {
        AppImageOptions options;
        options.size = size;
        const QByteArray image = BuildAppImage(options);
        EXPECT_EQ(image.size(), size);
        EXPECT_TRUE(CheckAppImage(image).Ok()) << size;
    }
    // 200008 is well above the minimum but 8 past a multiple of 16; a refused size gives an empty
    // array.
    for (const qsizetype size : {qsizetype(0), kMinAppImageSize - 16, qsizetype(200008)}) {
        AppImageOptions options;
        options.size = size;
        EXPECT_TRUE(BuildAppImage(options).isEmpty()) << size;
    }
}

TEST(AppImage, SameArgumentsSameBytes) {
    AppImageOptions options;
    options.size = 100000;
    EXPECT_EQ(BuildAppImage(options), BuildAppImage(options));
    AppImageOptions other = options;
    other.description.version = "1050QVB01";
    EXPECT_NE(BuildAppImage(options), BuildAppImage(other));
}

// `where` becomes the test's name, so it may hold letters, digits and underscores but no spaces.
struct FlipCase {
    const char* where;
    qsizetype offset;  // negative: from the end
    ImageFault fault;
};
void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << c.where;
}

class FlippedByte : public ::testing::TestWithParam<FlipCase> {};

TEST_P(FlippedByte, IsCaught) {
    QByteArray image = DefaultImage();
    const qsizetype at =
        GetParam().offset >= 0 ? GetParam().offset : image.size() + GetParam().offset;
    // Flipping one bit guarantees a changed byte. Offset -33 lands on 1616880 - 33 = 1616847, just
    // ahead of the 32-byte hash.
    image[at] = static_cast<char>(image[at] ^ 0x01);
    EXPECT_EQ(CheckAppImage(image).fault, GetParam().fault);
}

// A flip in segment data spoils both checksum and hash, and BadChecksum is expected, so the
// checksum is compared first. The SPI mode byte is in the header, which the checksum leaves out,
// so the hash has to catch it.
INSTANTIATE_TEST_SUITE_P(
    Everywhere, FlippedByte,
    ::testing::Values(FlipCase{"spi_mode", 2, ImageFault::BadHash},
                      FlipCase{"app_description_version", 0x30, ImageFault::BadChecksum},
                      FlipCase{"middle_of_code", 800000, ImageFault::BadChecksum},
                      FlipCase{"last_code_byte", -37, ImageFault::BadChecksum},
                      FlipCase{"checksum", -33, ImageFault::BadChecksum},
                      FlipCase{"hash", -1, ImageFault::BadHash},
                      FlipCase{"magic", 0, ImageFault::BadMagic}),
    [](const auto& info) { return std::string(info.param.where); });

TEST(AppImage, TruncatedOrPaddedImagesAreRefused) {
    const QByteArray& image = DefaultImage();
    // The last cut leaves 23 bytes, one less than the image header.
    for (const qsizetype cut : {1, 16, 33, 1000, 808440, 1616880 - 23}) {
        EXPECT_FALSE(CheckAppImage(image.left(image.size() - cut)).Ok()) << cut;
    }
    EXPECT_EQ(CheckAppImage(image + '\0').fault, ImageFault::WrongLength);
    EXPECT_EQ(CheckAppImage(image.left(10)).fault, ImageFault::TooShort);
}

TEST(AppImage, HeaderFaults) {
    QByteArray noSegments = DefaultImage();
    noSegments[1] = 0;
    EXPECT_EQ(CheckAppImage(noSegments).fault, ImageFault::BadSegmentCount);
    QByteArray tooMany = DefaultImage();
    tooMany[1] = 17;
    EXPECT_EQ(CheckAppImage(tooMany).fault, ImageFault::BadSegmentCount);
    QByteArray otherChip = DefaultImage();
    otherChip[12] = 2;  // ESP32-S2
    EXPECT_EQ(CheckAppImage(otherChip).fault, ImageFault::WrongChip);
    QByteArray oddLength = DefaultImage();
    // Raises the low byte of the first segment's length by one. The contents no longer add up
    // either, but the alignment fault must be the one reported.
    oddLength[24 + 4] = static_cast<char>(oddLength[24 + 4] + 1);
    EXPECT_EQ(CheckAppImage(oddLength).fault, ImageFault::SegmentLengthNotAligned);
}

TEST(AppImage, FlashSegmentMovedOffItsPageOffsetIsRefused) {
    QByteArray image = DefaultImage();
    // The data stays at file offset 0x20 while the address now ends in 0x24, so the two differ
    // modulo 64 KiB.
    image[24] = static_cast<char>(image[24] + 4);  // DROM load address 0x3F400024
    EXPECT_EQ(CheckAppImage(image).fault, ImageFault::MisplacedFlashSegment);
}

}  // namespace
}  // namespace qvb::sim
