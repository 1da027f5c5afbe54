#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "espota/stream_transfer.h"
#include "tests/espota/captured_console.h"

namespace qvb::espota {
namespace {

constexpr int kImageBytes = 4000;  // four dots; 1460 + 1460 + 1080

// What the board sends once it has read the whole image, a piece at a time
// with a pause before each, and whether it then closes.
struct Piece {
    QByteArray bytes;
    int pauseMs = 0;
};

struct StreamCase {
    const char* name;
    std::vector<Piece> script;
    int exitCode;
    const char* lastLine;
};
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

// The board's side on a thread of its own: the transfer blocks in its reads.
void RunBoard(uint16_t port, const std::vector<Piece>& script) {
    QTcpSocket board;
    board.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!board.waitForConnected(5000)) {
        return;
    }
    qint64 received = 0;
    while (received < kImageBytes && board.waitForReadyRead(5000)) {
        received += board.readAll().size();
    }
    for (const Piece& piece : script) {
        std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMs));
        board.write(piece.bytes);
        board.waitForBytesWritten(5000);
    }
    board.disconnectFromHost();
    if (board.state() != QAbstractSocket::UnconnectedState) {
        board.waitForDisconnected(5000);
    }
}

class StreamTransfer : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTransfer, EndsAsTheBoardAnswers) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
    std::thread board(RunBoard, server.serverPort(), GetParam().script);
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* connection = server.nextPendingConnection();
    const test::CapturedConsole console;
    const int exitCode = StreamImage(*connection, QByteArray(kImageBytes, '\xE9'),
                                     ProgressStyle::Dots, console.Get());
    board.join();
    const QByteArray text = console.Text();
    EXPECT_EQ(exitCode, GetParam().exitCode) << text.toStdString();
    EXPECT_TRUE(text.endsWith(GetParam().lastLine)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, StreamTransfer,
    ::testing::Values(
        StreamCase{"counts_then_ok", {{"14601460"}, {"1080OK", 20}}, 0, "Uploading....\n"},
        // After a pause a board repeats its last count: the counts reach the
        // image's size early, and more of them are no verdict.
        StreamCase{"repeated_counts_before_the_verdict",
                   {{"1460"},
                    {"1460", 20},
                    {"1460", 20},
                    {"1460", 20},
                    {"1460", 20},
                    {"1460", 20},
                    {"1460", 20},
                    {"1080", 20},
                    {"OK", 20}},
                   0,
                   "Uploading....\n"},
        StreamCase{"error_text_after_the_counts",
                   {{"146014601080"}, {"MD5 Check Failed\r\n", 20}},
                   1,
                   "[ERROR]: Error response from device\n"},
        StreamCase{
            "closed_before_everything_was_taken", {{"1460"}}, 1, "[ERROR]: Error Uploading\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvb::espota
