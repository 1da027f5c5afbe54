#include "ota/upload_progress.h"

#include <gtest/gtest.h>

namespace qvb {
namespace {

TEST(UploadProgress, CountsDotsAfterUploadingEvenAsSingleByteReads) {
    UploadProgress progress(10 * 1024);
    progress.Feed("Sending invitation to 127.0.0.1 ..\nAuthenticating...OK\n");
    EXPECT_EQ(progress.Percent(), 0);
    progress.Feed("Upload");
    progress.Feed("ing");  // the word split over two reads
    EXPECT_TRUE(progress.Started());
    for (int i = 0; i < 5; ++i) {
        progress.Feed(".");
    }
    EXPECT_EQ(progress.Percent(), 50);
    progress.Feed(".....\n12:00:01 [ERROR]: Done...");
    EXPECT_EQ(progress.Percent(), 100);
}

struct StatusRow {
    const char* name;
    int dots;
    uint32_t elapsedMs;
    const char* text;
};

// Ten chunks of 1024 bytes.
TEST(UploadProgress, StatusLineGivesPercentRateAndTimeLeft) {
    const StatusRow rows[] = {
        {"not yet measured", 3, 400, "30%   -- KB/s   残り --:--"},
        {"nothing sent yet", 0, 5000, "0%   -- KB/s   残り --:--"},
        {"four in two seconds", 4, 2000, "40%   2.0 KB/s   残り 0:03"},
        {"slow and long", 1, 10000, "10%   0.1 KB/s   残り 1:30"},
        {"done", 10, 1000, "100%   10.0 KB/s   残り 0:00"},
    };
    for (const StatusRow& row : rows) {
        UploadProgress progress(10 * 1024);
        progress.Feed("Uploading" + QByteArray(row.dots, '.'));
        EXPECT_EQ(UploadStatusText(progress, row.elapsedMs), QString::fromUtf8(row.text))
            << row.name;
    }
}

TEST(UploadProgress, NeverPassesOneHundredAndIgnoresDotsBeforeUploading) {
    UploadProgress progress(1000);  // one chunk
    progress.Feed("...");
    EXPECT_EQ(progress.Percent(), 0);
    progress.Feed("Uploading....");
    EXPECT_EQ(progress.Percent(), 100);
}

TEST(UploadProgress, PartialLastChunkCounts) {
    UploadProgress progress(1616880);  // 1579 chunks, the last one partial
    QByteArray dots(789, '.');
    progress.Feed("Uploading" + dots);
    EXPECT_EQ(progress.Percent(), 49);
    progress.Feed(QByteArray(790, '.'));
    EXPECT_EQ(progress.Percent(), 100);
}

}  // namespace
}  // namespace qvb
