#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

#include "board/wait_dialog.h"

namespace qvb {

// How far an upload is, read from the uploader's output: after "Uploading" it
// writes one dot per 1024-byte chunk sent, often as reads of a single byte, so
// every read is fed here, including those the log leaves out.
class UploadProgress {
public:
    explicit UploadProgress(int64_t imageSize) : imageSize_(imageSize) {}

    void Feed(const QByteArray& output);
    // 0 before "Uploading", then 0..100 by the dots counted.
    int Percent() const;
    bool Started() const { return started_; }

private:
    int64_t imageSize_;
    int64_t dots_ = 0;
    bool started_ = false;
    bool finished_ = false;
    QByteArray tail_;  // end of the last read, so "Uploading" split over reads is found
};

// The uploader's read handler during a write: every read goes into progress,
// and the dialog's bar follows it once the transfer has begun.
std::function<void(const QByteArray&)> ShowUploadProgress(UploadProgress& progress,
                                                          WaitDialog& dialog);

}  // namespace qvb
