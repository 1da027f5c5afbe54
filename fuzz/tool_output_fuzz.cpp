// Arbitrary uploader output in reads of random size: the error scan with stub
// callbacks and the upload progress from the dots.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "ota/tool_runner.h"
#include "ota/upload_progress.h"

namespace {

using qvb::fuzz::Check;

// Sizes an image can have, including none and nonsense.
int64_t ImageSize(qvb::fuzz::Input& in) {
    // Four bytes, highest first: 00 01 00 00 gives 65536.
    int64_t size = 0;
    for (int i = 0; i < 4; ++i) {
        size = (size << 8) | in.Byte();
    }
    // Bit 31 marks a negative size, of which only the low 16 bits count: 80 00 01 00 gives -256.
    return (size & 0x80000000) ? -(size & 0xFFFF) : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvb::fuzz::Input in(data, size);
    qvb::UploadProgress progress(ImageSize(in));
    int adapterAnswer = 0;
    int logLines = 0;
    qvb::ToolRunContext context;
    bool errorNoted = false;
    context.noteError = [&] { errorNoted = true; };
    context.checkWifiAdapter = [&] { return adapterAnswer; };
    context.writeLog = [&](const QString&) { ++logLines; };

    int lastPercent = 0;
    bool started = false;
    while (!in.Empty()) {
        const uint8_t control = in.Byte();
        // The top bit is the adapter's answer and the low seven bits the length asked for: 0x85
        // means answer 1 and a read of 5 bytes.
        adapterAnswer = control & 0x80 ? 1 : 0;
        const QByteArray read = in.Chunk(control & 0x7F);
        const QString text = QString::fromLocal8Bit(read);

        const bool notedBefore = errorNoted;
        const int linesBefore = logLines;
        const bool goOn = qvb::ScanToolOutput(text, context);
        const bool error = text.contains(QStringLiteral("Error"));
        const bool loudError = text.contains(QStringLiteral("ERROR"));
        // errorNoted is not reset between reads, so a note from an earlier read has to be allowed
        // for.
        Check(errorNoted == (error || loudError || notedBefore));
        // Only "ERROR" together with an adapter answer of 0 may stop the run; "Error" alone is
        // noted and the scan goes on.
        Check(goOn == !(loudError && adapterAnswer == 0));
        Check(logLines == linesBefore + (goOn ? 0 : 3));

        progress.Feed(read);
        const int percent = progress.Percent();
        Check(percent >= 0 && percent <= 100);
        // Compared with the previous read, so progress may stand still but not fall.
        Check(percent >= lastPercent);
        Check(progress.Started() || percent == 0);
        Check(!started || progress.Started());
        lastPercent = percent;
        started = progress.Started();
    }
    return 0;
}
