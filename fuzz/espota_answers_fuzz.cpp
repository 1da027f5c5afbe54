// What a board sends back during a transfer, in reads of random size: the
// counts it acknowledged, run together, and its verdict. Whatever arrives,
// the acknowledged bytes never shrink, never pass the image, and an "OK"
// verdict means the whole image.
#include <cstddef>
#include <cstdint>

#include "espota/board_answers.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qvb::fuzz::Check;
    qvb::fuzz::Input in(data, size);
    const int64_t imageSize = 1 + ((int64_t{in.Byte()} << 16) | (in.Byte() << 8) | in.Byte());
    qvb::espota::BoardAnswers answers(imageSize);
    int64_t shown = 0;
    while (!in.Empty()) {
        answers.Feed(in.Chunk(in.Byte() % 32));
        Check(answers.Acknowledged() >= shown);
        Check(answers.Acknowledged() <= imageSize);
        Check(!answers.BoardTookImage() || answers.Acknowledged() == imageSize);
        shown = answers.Acknowledged();
    }
    return 0;
}
