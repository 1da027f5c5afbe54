#include <gtest/gtest.h>

#include "espota/progress_printer.h"
#include "tests/espota/captured_console.h"

namespace qvb::espota {
namespace {

constexpr int64_t kImageBytes = 3000;  // three dots: the last kilobyte is partial

// What the printer wrote for a run of acknowledgements, from Start to End.
QByteArray Printed(ProgressStyle style, const std::vector<int64_t>& acknowledgements) {
    const test::CapturedConsole console;
    ProgressPrinter progress(console.Get(), style, kImageBytes);
    progress.Start();
    for (const int64_t acknowledged : acknowledgements) {
        progress.Show(acknowledged);
    }
    progress.End();
    return console.Text();
}

QByteArray Bar(int blocks, int percent) {
    return "\rUploading: [" + QByteArray(blocks, '=') + QByteArray(60 - blocks, ' ') + "] " +
           QByteArray::number(percent) + "% ";
}

TEST(ProgressPrinter, ADotPerKilobyteTheBoardHasTaken) {
    EXPECT_EQ(Printed(ProgressStyle::Dots, {1023, 1024, 1436, 2900, 3000}), "Uploading...\n");
    // Acknowledgements that jump over several kilobytes print all their dots.
    EXPECT_EQ(Printed(ProgressStyle::Dots, {3000}), "Uploading...\n");
}

TEST(ProgressPrinter, AnUnfinishedTransferStillEndsItsLine) {
    EXPECT_EQ(Printed(ProgressStyle::Dots, {2100}), "Uploading..\n");
    EXPECT_EQ(Printed(ProgressStyle::Bar, {1500}), Bar(0, 0) + Bar(30, 50) + "\n");
}

TEST(ProgressPrinter, TheBarIsPrintedOnlyWhenItChangesAndEndsInDone) {
    EXPECT_EQ(Printed(ProgressStyle::Bar, {1500, 1501, 3000}),
              Bar(0, 0) + Bar(30, 50) + Bar(60, 100) + "Done...\n");
}

}  // namespace
}  // namespace qvb::espota
