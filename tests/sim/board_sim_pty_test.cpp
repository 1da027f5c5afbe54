/*
 * Runs the board simulator as a separate program and talks to it over a pseudo-terminal, as the PC
 * would over the serial link. A test starts the program with command-line flags, opens the device
 * it reports, exchanges frames through PtyClient, and then stops it to check the exit code, the
 * trace and the closing state line. One test also sends an image with espota to cover the path
 * from upload to new version. These tests use real time, so their waits matter.
 */
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/frame.h"
#include "sim_processes.h"

namespace qvb::sim::testing {
namespace {

// The PC's side of the PTY, as raw as the simulator made it.
class PtyClient {
public:
    // O_NOCTTY keeps the PTY from becoming the test's controlling terminal. A failed open shows in
    // Open(), which tests check before they send.
    explicit PtyClient(const QString& device)
        : fd_(::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY)) {}
    ~PtyClient() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool Open() const { return fd_ >= 0; }

    // Sends a request and collects bytes until `expected` bytes came or the
    // wait passed.
    QByteArray Ask(const QByteArray& data, int expected, int waitMs = 2000) {
        const QByteArray frame = link::BuildRequest(0, data);
        // A failed or partial write returns an empty array at once, which looks the same to the
        // caller as no answer.
        if (::write(fd_, frame.constData(), frame.size()) != frame.size()) {
            return {};
        }
        return Collect(expected, waitMs);
    }

    // waitMs applies to each poll, so it limits the silence between pieces and not the total time.
    // On a timeout or read error the bytes so far are returned. One read takes up to 512 bytes, so
    // the result can be longer than `expected` when more has already arrived.
    QByteArray Collect(int expected, int waitMs = 2000) {
        QByteArray got;
        pollfd p{fd_, POLLIN, 0};
        while (got.size() < expected && ::poll(&p, 1, waitMs) > 0) {
            char buf[512];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            got.append(buf, static_cast<int>(n));
        }
        return got;
    }

private:
    // Owned by this object and closed in the destructor; negative if the open failed.
    int fd_;
};

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

TEST(BoardSimProgram, AnswersOnThePtyTracesAndStopsCleanly) {
    BoardSim sim(BoardSim::Link::Pty);
    // With no join delay, the state request sent right after prepare already finds the PC joined.
    ASSERT_TRUE(sim.Start({QStringLiteral("--join-delay"), QStringLiteral("0")}));
    PtyClient pc(sim.Device());
    ASSERT_TRUE(pc.Open());
    EXPECT_EQ(pc.Ask(Hex("010000"), 8), Hex("0200300101 03370D"));
    // Loopback OTA endpoint: 127.0.0.1, in both layouts the tool reads.
    const QByteArray ap = pc.Ask(Hex("0371"), 7 + 8 + 12);
    // Low byte first here, while the state answer below has the same address as 7F 00 00 01.
    EXPECT_EQ(ap.mid(6, 4), Hex("0100007F"));
    EXPECT_EQ(pc.Ask(Hex("0B0201"), 8), Hex("020030010B03410D"));
    const QByteArray state = pc.Ask(Hex("00"), 18);
    EXPECT_EQ(state.mid(7, 1), Hex("01"));
    // The port is low byte first, and the casts keep bytes of 0x80 and above from turning
    // negative.
    EXPECT_EQ(static_cast<uint8_t>(state[9]) | static_cast<uint8_t>(state[10]) << 8, sim.OtaPort());
    EXPECT_EQ(state.mid(11, 4), Hex("7F000001"));
    EXPECT_EQ(sim.Stop(), 0);
    const QString trace = sim.Trace();
    EXPECT_TRUE(trace.contains(QStringLiteral("RX 01 set-mode 02 00 45 03 01 00 00 03 4E 0D\n")));
    EXPECT_TRUE(trace.contains(QStringLiteral("TX 01 set-mode 02 00 30 01 01 03 37 0D\n")));
    // The mode was stored as 0 but no restart followed, so the active one is still 3. The four
    // requests are set-mode, AP info, prepare and state.
    EXPECT_TRUE(sim.Output().endsWith(
        QStringLiteral("state: mode=0 active=3 rom=1040QVB00 restarts=0 requests=4 answers=4\n")));
}

// The whole board side of a write: prepare, join, upload, "OK" on the link,
// and the new version after the restart.
TEST(BoardSimProgram, UploadedVersionAfterRestart) {
    BoardSim sim(BoardSim::Link::Pty);
    ASSERT_TRUE(sim.Start({QStringLiteral("--join-delay"), QStringLiteral("0"),
                           QStringLiteral("--ota-password"), QStringLiteral("pw")}));
    PtyClient pc(sim.Device());
    ASSERT_TRUE(pc.Open());
    // Prepare comes before the upload, in the order the tool works; with a join delay of 0 there
    // is nothing to wait for.
    pc.Ask(Hex("0B0201"), 8);
    const ToolRun run =
        RunEspota({QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                   QString::number(sim.OtaPort()), QStringLiteral("--auth=pw"),
                   QStringLiteral("-f"), DefaultImagePath()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The result text arrives on the link on its own.
    EXPECT_EQ(pc.Collect(9), Hex("020044024F4B03E50D"));
    // The result frame has been read by now; left in the PTY, it would come out ahead of this
    // answer and shift the version text. 17 bytes are 4 of header, 10 of data and 3 at the end.
    EXPECT_EQ(pc.Ask(Hex("90"), 17).mid(5, 9), "1040QVB00") << "the old one until the restart";
    EXPECT_EQ(pc.Ask(Hex("0A"), 8), Hex("020030010A03400D"));
    EXPECT_EQ(pc.Ask(Hex("90"), 17).mid(5, 9), "1050QVB00");
    EXPECT_EQ(sim.Stop(), 0);
}

// The cable pulled once the second request got through and plugged back in
// 400 ms later: the board heard that request but its answer is lost, what
// the PC sends meanwhile never arrives, and afterwards all is as before.
TEST(BoardSimProgram, LinkDownLosesBothWaysUntilItComesBack) {
    BoardSim sim(BoardSim::Link::Pty);
    ASSERT_TRUE(sim.Start({QStringLiteral("--link-down"), QStringLiteral("request:2"),
                           QStringLiteral("--link-down-for"), QStringLiteral("400")}));
    PtyClient pc(sim.Device());
    ASSERT_TRUE(pc.Open());
    EXPECT_EQ(pc.Ask(Hex("0A"), 8), Hex("020030010A03400D"));
    // This is the second request, so the link drops here. The 300 ms spent waiting and the 50 ms
    // of the next call stay within the 400 ms outage, so the next request is sent while the link
    // is still down.
    EXPECT_EQ(pc.Ask(Hex("010000"), 8, 300), QByteArray());
    EXPECT_EQ(pc.Ask(Hex("0A"), 8, 50), QByteArray());
    // Added to the time already waited, this goes well past the end of the outage.
    usleep(400 * 1000);
    EXPECT_EQ(pc.Ask(Hex("0A"), 8), Hex("020030010A03400D"));
    EXPECT_EQ(sim.Stop(), 0);
    const QString trace = sim.Trace();
    EXPECT_TRUE(
        trace.contains(QStringLiteral("RX 01 set-mode 02 00 45 03 01 00 00 03 4E 0D\n"
                                      "link down\n"
                                      "LOST TX 01 set-mode ")))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("\nLOST RX 0A restart 02 00 45 01 0A 03 55 0D\n")))
        << trace.toStdString();
    // The restart sent during the outage is not delivered late: the first thing heard after the
    // return is the new request.
    EXPECT_TRUE(trace.contains(QStringLiteral("link back\nRX 0A restart ")));
    // The board answered all three; one answer never reached the PC.
    EXPECT_TRUE(sim.Output().endsWith(QStringLiteral("restarts=2 requests=3 answers=3\n")))
        << sim.Output().toStdString();
}

TEST(BoardSimProgram, LinkNamesThePtyWhileItRuns) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("qvb-board"));
    BoardSim sim(BoardSim::Link::Pty);
    ASSERT_TRUE(sim.Start({QStringLiteral("--link"), link}));
    // The link must lead to the same device the program reports, so a client can use either path.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.Device());
    PtyClient pc(link);
    ASSERT_TRUE(pc.Open());
    EXPECT_EQ(pc.Ask(Hex("0A"), 8), Hex("020030010A03400D"));
    EXPECT_EQ(sim.Stop(), 0);
    // exists() follows the link and is false for one whose target is gone, so isSymLink() is
    // needed to notice a dangling link left behind.
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink());
}

TEST(BoardSimProgram, ExitAfterAndBadFlags) {
    // Takes a free UDP port so that the run does not collide with another simulator, and ends by
    // itself with code 0.
    const ToolRun timed = RunTool(
        QStringLiteral(QVB_BOARD_SIM),
        {QStringLiteral("--pty"), QStringLiteral("--ota-port"), QString::number(FreeUdpPort()),
         QStringLiteral("--exit-after-ms"), QStringLiteral("100")});
    EXPECT_EQ(timed.exitCode, 0);
    // Among these are values that do not parse, such as zz and soon, and an empty list that names
    // no link at all. Each must end with code 1 and a message that starts with the program's name.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("--pty"), QStringLiteral("--ap-address"),
                      QStringLiteral("192.168.4.1")},
          QStringList{QStringLiteral("--pty"), QStringLiteral("--nack"), QStringLiteral("zz")},
          QStringList{QStringLiteral("--tcp-client"), QStringLiteral("10.1.1.1:9000")},
          QStringList{QStringLiteral("--pty"), QStringLiteral("--exit-after-ms"),
                      QStringLiteral("soon")},
          QStringList{}}) {
        const ToolRun run = RunTool(QStringLiteral(QVB_BOARD_SIM), bad);
        EXPECT_EQ(run.exitCode, 1) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("qvb-board-sim: ")));
    }
}

}  // namespace
}  // namespace qvb::sim::testing
