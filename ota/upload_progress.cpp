#include "ota/upload_progress.h"

#include <algorithm>

namespace qvb {

namespace {
const QByteArray kUploading("Uploading");
}

void UploadProgress::Feed(const QByteArray& output) {
    if (finished_) {
        return;
    }
    QByteArray text = output;
    if (!started_) {
        text = tail_ + output;
        const int at = text.indexOf(kUploading);
        if (at < 0) {
            tail_ = text.right(kUploading.size() - 1);
            return;
        }
        started_ = true;
        text = text.mid(at + kUploading.size());
    }
    // The dots end with the line: what follows are log lines, whose dots
    // ("Done...") are no chunks.
    for (const char c : text) {
        if (c == '.') {
            ++dots_;
        } else if (c == '\n' || c == '\r') {
            finished_ = true;
            return;
        }
    }
}

int UploadProgress::Percent() const {
    if (!started_ || imageSize_ <= 0) {
        return 0;
    }
    const int64_t chunks = (imageSize_ + 1023) / 1024;
    return static_cast<int>(std::min<int64_t>(100, dots_ * 100 / chunks));
}

std::function<void(const QByteArray&)> ShowUploadProgress(UploadProgress& progress,
                                                          WaitDialog& dialog) {
    return [&progress, &dialog](const QByteArray& bytes) {
        progress.Feed(bytes);
        if (progress.Started()) {
            dialog.SetUploadPercent(progress.Percent());
        }
    };
}

}  // namespace qvb
