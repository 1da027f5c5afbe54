/*
 * Counts progress from the uploader's raw output and shows it on the wait dialog.
 * ShowUploadProgress returns the read handler, which passes each read to Feed and then derives
 * percentage, rate and time left from the dots and the host's clock. The dot count lives in the
 * caller's UploadProgress, the start time and transfer time in the handler itself.
 */
#include "ota/upload_progress.h"

#include <algorithm>
#include <optional>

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
            // The word has nine letters, so the last eight are kept: enough to complete a split
            // word, too few to hold a whole one.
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

int64_t UploadProgress::BytesSent() const {
    // The last chunk may be short: for 1500 bytes two dots make 2048, cut to 1500.
    return std::min<int64_t>(dots_ * 1024, std::max<int64_t>(imageSize_, 0));
}

QString TimeLeftText(int64_t seconds) {
    constexpr int64_t kSecondsPerMinute = 60;
    if (seconds < kSecondsPerMinute) {
        return QStringLiteral("約%1秒").arg(seconds);
    }
    const QString minutes = QStringLiteral("約%1分").arg(seconds / kSecondsPerMinute);
    const int64_t rest = seconds % kSecondsPerMinute;
    return rest == 0 ? minutes : minutes + QStringLiteral("%1秒").arg(rest);
}

QString UploadStatusText(const UploadProgress& progress, uint32_t transferMs) {
    constexpr uint32_t kMeasureMs = 500;  // shorter runs give wild rates
    const QString percent = QStringLiteral("%1%").arg(progress.Percent());
    const int64_t sent = progress.BytesSent();
    if (transferMs < kMeasureMs || sent <= 0) {
        return percent + QStringLiteral("   -- KB/s   残り 計算中");
    }
    const double bytesPerSecond = double(sent) * 1000.0 / transferMs;
    const QString rate = QStringLiteral("%1 KB/s   ").arg(bytesPerSecond / 1024.0, 0, 'f', 1);
    if (progress.Complete()) {
        // The bar shows the 100 %; the line must fit the wait window's width.
        return rate + QStringLiteral("転送完了。書き込み結果を待っています");
    }
    // The early return leaves sent above 0, so the rate cannot be zero in this division; adding
    // 0.5 rounds to the nearest second.
    const auto secondsLeft = static_cast<int64_t>(
        double(std::max<int64_t>(progress.ImageSize() - sent, 0)) / bytesPerSecond + 0.5);
    return percent + QStringLiteral("   ") + rate + QStringLiteral("残り ") +
           TimeLeftText(secondsLeft);
}

int UploadProgress::Percent() const {
    if (!started_ || imageSize_ <= 0) {
        return 0;
    }
    // Rounded up so that a short last chunk counts: 1500 bytes are 2 chunks, and one dot gives 50.
    const int64_t chunks = (imageSize_ + 1023) / 1024;
    return static_cast<int>(std::min<int64_t>(100, dots_ * 100 / chunks));
}

std::function<void(const QByteArray&)> ShowUploadProgress(UploadProgress& progress,
                                                          WaitDialog& dialog, Host& host) {
    // Progress, dialog and host are held by reference and must outlive the handler. The other
    // captures keep their values between reads, which is why the lambda is mutable.
    return [&progress, &dialog, &host, startMs = std::optional<uint32_t>(), transferMs = 0u,
            sent = int64_t{0}](const QByteArray& bytes) mutable {
        progress.Feed(bytes);
        if (!progress.Started()) {
            return;
        }
        const uint32_t now = host.TickMs();
        startMs = startMs.value_or(now);
        // Reads after the last chunk (the uploader's log lines while the
        // board checks the image) do not stretch the transfer's time.
        if (progress.BytesSent() != sent) {
            sent = progress.BytesSent();
            transferMs = now - *startMs;
        }
        dialog.SetUploadPercent(progress.Percent());
        dialog.SetUploadStatus(UploadStatusText(progress, transferMs));
    };
}

}  // namespace qvb
