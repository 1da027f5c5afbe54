/*
 * Feeds pieces of uploader output to UploadProgress and checks the percentage, rate and time left
 * that come out. Progress is counted in dots seen after the word "Uploading", one for each
 * 1024-byte chunk of the image size given to the constructor. Elapsed time is passed in as a
 * number or advanced on a virtual host, so no test waits in real time.
 */
#include "ota/upload_progress.h"

#include <gtest/gtest.h>

#include "core/virtual_host.h"
#include "tests/support/fake_wait_dialog.h"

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
    // Five more dots complete the ten chunks; the three after "Done" must not push the result past
    // 100.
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
    // In the third row 4 KB in 2 s gives 2.0 KB/s, so the remaining 6 KB need 3 s; in the fourth,
    // 9 KB at 0.1 KB/s need 90 s.
    const StatusRow rows[] = {
        {"not yet measured", 3, 400, "30%   -- KB/s   残り 計算中"},
        {"nothing sent yet", 0, 5000, "0%   -- KB/s   残り 計算中"},
        {"four in two seconds", 4, 2000, "40%   2.0 KB/s   残り 約3秒"},
        {"slow and long", 1, 10000, "10%   0.1 KB/s   残り 約1分30秒"},
        {"done", 10, 1000, "10.0 KB/s   転送完了。書き込み結果を待っています"},
    };
    for (const StatusRow& row : rows) {
        UploadProgress progress(10 * 1024);
        progress.Feed("Uploading" + QByteArray(row.dots, '.'));
        EXPECT_EQ(UploadStatusText(progress, row.elapsedMs), QString::fromUtf8(row.text))
            << row.name;
    }
}

// Written as Japanese writes a time: no leading zero, no "0秒".
TEST(UploadProgress, TimeLeftInSecondsThenMinutesAndSeconds) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // Zero seconds are dropped only after a minute count, as in 60 and 120; a bare 0 still reads
    // "約0秒".
    for (const Case& c : {Case{0, "約0秒"}, Case{9, "約9秒"}, Case{59, "約59秒"}, Case{60, "約1分"},
                          Case{65, "約1分5秒"}, Case{120, "約2分"}, Case{754, "約12分34秒"}}) {
        EXPECT_EQ(TimeLeftText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

// While the board checks the image the uploader still writes lines; the
// rate shown stays that of the transfer, not one that falls with the wait.
TEST(UploadProgress, RateStaysTheTransfersWhileTheVerdictIsAwaited) {
    VirtualHost host;
    fakes::WaitDialogRecord record;
    fakes::FakeWaitDialog dialog(record);
    UploadProgress progress(10 * 1024);
    const auto feed = ShowUploadProgress(progress, dialog, host);
    feed("Uploading");
    host.HoldMs(1000);
    feed("..........");
    EXPECT_EQ(record.uploadStatus, "10.0 KB/s   転送完了。書き込み結果を待っています");
    // Averaged over all ten seconds the rate would drop to 1.0 KB/s.
    host.HoldMs(9000);
    feed("\n12:00:11 [INFO]: Waiting for result...\n");
    EXPECT_EQ(record.percent, 100);
    EXPECT_EQ(record.uploadStatus, "10.0 KB/s   転送完了。書き込み結果を待っています");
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
    // 789 of 1579 is 49.97 percent, so the value is cut off, not rounded up to 50.
    EXPECT_EQ(progress.Percent(), 49);
    progress.Feed(QByteArray(790, '.'));
    EXPECT_EQ(progress.Percent(), 100);
}

}  // namespace
}  // namespace qvb
