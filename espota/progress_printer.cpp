/*
 * Writes the progress of a transfer to the console as one growing line, in dots or as a bar. Start
 * opens the line, Show takes the running byte count, and End closes it; lineOpen_ links them, so
 * Show does nothing outside that span. What was last printed is remembered, and only a change is
 * written.
 */
#include "espota/progress_printer.h"

#include <algorithm>

namespace qvb::espota {
namespace {

constexpr int64_t kBytesPerDot = 1024;
constexpr int kBarLength = 60;

}  // namespace

// An empty image counts as one byte, so that ShowBar does not divide by zero.
ProgressPrinter::ProgressPrinter(const Console& console, ProgressStyle style, int64_t imageSize)
    : console_(console), style_(style), imageSize_(std::max<int64_t>(imageSize, 1)) {}

void ProgressPrinter::Start() {
    lineOpen_ = true;
    if (style_ == ProgressStyle::Dots) {
        console_.Write("Uploading");
        return;
    }
    ShowBar(0);
}

void ProgressPrinter::Show(int64_t acknowledged) {
    if (!lineOpen_) {
        return;
    }
    acknowledged = std::clamp<int64_t>(acknowledged, 0, imageSize_);
    if (style_ == ProgressStyle::Dots) {
        ShowDots(acknowledged);
    } else {
        ShowBar(acknowledged);
    }
}

void ProgressPrinter::End() {
    // The bar's own "Done..." already ended its line.
    if (lineOpen_) {
        console_.Write("\n");
        lineOpen_ = false;
    }
}

void ProgressPrinter::ShowDots(int64_t acknowledged) {
    // Rounds down on the way and up at the end: 2500 bytes give 2 dots at 2048 acknowledged and
    // the third at 2500.
    const int64_t due = acknowledged == imageSize_ ? (imageSize_ + kBytesPerDot - 1) / kBytesPerDot
                                                   : acknowledged / kBytesPerDot;
    if (due > dots_) {
        console_.Write(QByteArray(static_cast<int>(due - dots_), '.'));
        dots_ = due;
    }
}

void ProgressPrinter::ShowBar(int64_t acknowledged) {
    const double part = double(acknowledged) / double(imageSize_);
    // Blocks are rounded while the percentage is cut off, so 995 of 1000 bytes show all 60 blocks
    // but 99%.
    const int blocks = static_cast<int>(kBarLength * part + 0.5);
    const int percent = static_cast<int>(part * 100);
    if (std::pair(blocks, percent) == barShown_) {
        return;  // the line would be printed again unchanged
    }
    barShown_ = {blocks, percent};
    QByteArray bar = "\rUploading: [" + QByteArray(blocks, '=') +
                     QByteArray(kBarLength - blocks, ' ') + "] " + QByteArray::number(percent) +
                     "% ";
    if (acknowledged == imageSize_) {
        bar += "Done...\n";
        lineOpen_ = false;
    }
    console_.Write(bar);
}

}  // namespace qvb::espota
