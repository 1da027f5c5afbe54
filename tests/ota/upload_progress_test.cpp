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
