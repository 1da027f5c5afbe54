#pragma once

#include <QByteArray>

#include <QString>

#include <cstdint>
#include <functional>

#include "board/wait_dialog.h"
#include "core/host.h"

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
    // Bytes the board has taken so far: a dot per 1024-byte chunk.
    int64_t BytesSent() const;
    int64_t ImageSize() const { return imageSize_; }
    bool Started() const { return started_; }
    // Every chunk has been sent: what remains is the board's verdict.
    bool Complete() const { return started_ && imageSize_ > 0 && BytesSent() >= imageSize_; }

private:
    int64_t imageSize_;
    int64_t dots_ = 0;
    bool started_ = false;
    bool finished_ = false;
    QByteArray tail_;  // end of the last read, so "Uploading" split over reads is found
};

// The line under the progress bar: percentage, transfer rate and time left,
// e.g. "40%   102.4 KB/s   残り 約9秒", or "残り 約1分5秒". transferMs is the
// time from the start of the upload to the last chunk sent, so the rate is
// the transfer's own; rate and time show once it gives a fair measure. Once
// every chunk is sent the line is the rate and "転送完了。書き込み結果を待っています"
// (the bar shows the 100 %).
QString UploadStatusText(const UploadProgress& progress, uint32_t transferMs);

// "約9秒", "約1分", "約1分5秒".
QString TimeLeftText(int64_t seconds);

// The uploader's read handler during a write: every read goes into progress,
// and once the transfer has begun the dialog's bar and status line follow it,
// timed by the host's clock from the start of the upload to the last chunk.
std::function<void(const QByteArray&)> ShowUploadProgress(UploadProgress& progress,
                                                          WaitDialog& dialog, Host& host);

}  // namespace qvb
