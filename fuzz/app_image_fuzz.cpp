// Arbitrary bytes as an application image for the board model's checker.
// Besides not crashing: a passing image is whole 16-byte blocks with short
// description texts, every failure says why, and once a passing image carries
// its SHA-256 no single changed byte can pass.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "sim/app_image.h"
#include "sim/app_image_layout.h"

namespace {

using qvb::fuzz::Check;

void CheckPassingImage(const QByteArray& image, const qvb::sim::ImageCheck& check) {
    Check(image.size() % 16 == 0);
    const auto& d = check.description;
    Check(d.version.size() <= 32 && d.projectName.size() <= 32 && d.idfVersion.size() <= 32);
    Check(d.compileTime.size() <= 16 && d.compileDate.size() <= 16);
    if (image[qvb::sim::image::kHashFlagOffset] != 1) {
        return;
    }
    // Any byte will do; the last one is the hash, the middle one most often
    // a segment.
    for (const qsizetype at : {qsizetype{0}, image.size() / 2, image.size() - 1}) {
        QByteArray changed = image;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        Check(!qvb::sim::CheckAppImage(changed).Ok());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray image = qvb::fuzz::Input(data, size).Rest();
    const qvb::sim::ImageCheck check = qvb::sim::CheckAppImage(image);
    if (check.Ok()) {
        CheckPassingImage(image, check);
    } else {
        Check(!check.detail.isEmpty());
    }
    return 0;
}
