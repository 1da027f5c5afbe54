// The real serial path: QSerialPort on the slave end of a pseudo-terminal, a
// scripted board on the master end.
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "core/log_pane.h"
#include "core/qt_host.h"
#include "link/link_engine.h"
#include "tests/link/pump_until.h"
#include "tests/support/fake_message_boxes.h"
#include "tests/support/row_name.h"

namespace qvb::link::test {
namespace {

// A pseudo-terminal pair; the master end answers each complete request frame
// with the reply the test sets.
class PtyBoard {
public:
    PtyBoard() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            return;
        }
        slavePath_ = QString::fromLocal8Bit(name);
        // Non-blocking, so a read that finds nothing returns at once instead of stalling the
        // thread that also runs the engine.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    }
    ~PtyBoard() {
        // The notifier goes before the descriptors close; otherwise it would go on watching a
        // closed descriptor number.
        notifier_.reset();
        if (master_ >= 0) {
            close(master_);
            close(slave_);
        }
    }
    bool Ok() const { return master_ >= 0; }
    QString SlavePath() const { return slavePath_; }
    // The line settings the port put on the terminal.
    termios Settings() const {
        termios t{};
        // The settings belong to the terminal, not to one descriptor, so the board's own slave end
        // shows what the port applied through its path.
        tcgetattr(slave_, &t);
        return t;
    }

    // The assertion ends only this helper: after a short write the calling test runs on and is
    // marked failed.
    void Send(const QByteArray& bytes) {
        ASSERT_EQ(write(master_, bytes.constData(), static_cast<size_t>(bytes.size())),
                  bytes.size());
    }

    QByteArray received;
    QByteArray reply;  // sent once a whole request has arrived

private:
    void OnReadable() {
        char buf[512];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) {
            return;
        }
        received.append(buf, n);
        // Byte 3 is the data length, and seven more bytes frame the data: a request with one data
        // byte is 1 + 7 = 8 bytes. The size test comes first because it guards the index.
        if (received.size() >= 4 && received.size() >= received[3] + 7 && !reply.isEmpty()) {
            Send(reply);
            // Each reply goes out once. Since received keeps growing, the length test stays true
            // and later bytes would send the reply again.
            reply.clear();
        }
    }

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

struct RateCase {
    int speedCode;
    speed_t expected;
    const char* speedText;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << "code_" << c.speedCode;
}

// The TEST_F cases share this fixture but have no row, so they must not call GetParam().
class SerialPty : public ::testing::TestWithParam<RateCase> {
protected:
    // The engine keeps using the fixture's members, so tests hold it in a local, which is
    // destroyed before them.
    std::unique_ptr<LinkEngine> Create(const QString& device, int speedCode) {
        const LinkSettings settings{
            .type = LinkType::Serial, .comPortDevice = device, .speedCode = speedCode};
        return std::make_unique<LinkEngine>(settings, &logPane,
                                            LinkSeams{host, boxes, dir.filePath("qvb.ini")});
    }

    QTemporaryDir dir;
    QtHost host;
    MemoryLogPane logPane;
    qvb::test::FakeMessageBoxes boxes;
};

TEST_P(SerialPty, RomVersionExchangeAtTheChosenRate) {
    PtyBoard board;
    ASSERT_TRUE(board.Ok());
    auto engine = Create(board.SlavePath(), GetParam().speedCode);
    ASSERT_TRUE(engine->IsLinkOpen()) << board.SlavePath().toStdString();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(engine->PortName(), board.SlavePath());
    EXPECT_EQ(engine->SpeedText(), GetParam().speedText);
    const termios t = board.Settings();
    EXPECT_EQ(cfgetospeed(&t), GetParam().expected);
    EXPECT_EQ(cfgetispeed(&t), GetParam().expected);
    // Eight data bits; the next check adds no parity, one stop bit and no hardware flow control.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);

    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    // The literal is split because a hex escape takes every hex digit after it: "\x901050" would
    // be read as one character. The data is the echoed 0x90 plus nine characters, hence length 10
    // below and the text at offset 5, after four header bytes and the echo.
    board.reply = BuildFrame(0, kAck, QByteArray("\x90") + "1050QVB01");
    engine->RequestRomVersion();
    EXPECT_TRUE(engine->WaitResponse());
    host.StopReceiveTick();
    EXPECT_EQ(board.received, BuildRequest(0, QByteArray(1, '\x90')));
    EXPECT_EQ(engine->RecvBuf[3], 10);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(engine->RecvBuf.data()) + 5, 9),
              "1050QVB01");
}

// On Linux 230400 and 460800 are ordinary terminal rates: what Windows sets
// as a custom rate arrives here as the plain constant.
INSTANTIATE_TEST_SUITE_P(Rates, SerialPty,
                         ::testing::Values(RateCase{0, B19200, "19200"},
                                           RateCase{5, B230400, "Custom"},
                                           RateCase{6, B460800, "Custom"}),
                         qvb::test::PrintedRowName());

TEST_F(SerialPty, AMissingDeviceShowsTheOpenFailureMessage) {
    // Creating the engine already tries the port, so the box is there without a call to OpenLink.
    auto engine = Create(dir.filePath("no-such-tty"), 0);
    EXPECT_FALSE(engine->IsLinkOpen());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(
        boxes.shown[0].text.startsWith(dir.filePath("no-such-tty") + "がオープン出来ません!!\n\n"));
}

TEST_F(SerialPty, AFrameWrittenInPiecesAcrossTicksArrivesWhole) {
    PtyBoard board;
    ASSERT_TRUE(board.Ok());
    auto engine = Create(board.SlavePath(), 0);
    ASSERT_TRUE(engine->IsLinkOpen());
    host.StartReceiveTick([&] { engine->ReceiveTick(); });
    const QByteArray ack = BuildFrame(0, kAck, QByteArray("\x93") + "PL7-QVB");
    // The explicit length keeps the leading zero byte, where a plain literal would end. These two
    // stray bytes precede the frame, and the first piece stops after its header and 0x93.
    board.Send(QByteArray("\x00\x41", 2) + ack.left(5));
    host.SleepMs(120);  // at least two ticks with half a frame
    EXPECT_EQ(engine->RespKind, kKindNone);
    board.Send(ack.mid(5));
    EXPECT_TRUE(PumpUntil(host, [&] { return engine->RespKind == kKindAck; }));
    host.StopReceiveTick();
    // The buffer begins with the frame itself, so the stray bytes were discarded.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(engine->RecvBuf.data()), ack.size()), ack);
}

}  // namespace
}  // namespace qvb::link::test
