/*
 * Carries one upload from hashing the image to the exit code. Run opens a TCP server, invites the
 * board over UDP, answers its password challenge if it sends one, and passes the connection the
 * board opens to StreamImage. The server has to listen before the invitation goes out, because the
 * invitation names its port. Every UDP reply passes through answer_: ReadAnswer fills it, and
 * Authenticate and Reinvite judge it.
 */
#include "espota/upload.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <memory>

#include "espota/ota_protocol.h"
#include "espota/stream_transfer.h"

namespace qvb::espota {
namespace {

constexpr int kInvitationTries = 10;
constexpr int kAnswerWaitMs = 10000;  // the authentication's answer, the connection back
constexpr int kLowestRandomPort = 10000;
constexpr int kHighestRandomPort = 60000;
// A random port somebody else holds is no reason to fail: another is tried.
constexpr int kRandomPortTries = 10;

// Serves a single Run. It holds references to the options, image and console, which must outlive
// it.
class Session {
public:
    Session(const Options& o, const QByteArray& image, const Console& c)
        : o_(o), image_(image), c_(c) {}

    int Run() {
        // Needed before Invite, as both the invitation and the client nonce contain it.
        md5_ = QCryptographicHash::hash(image_, QCryptographicHash::Md5).toHex();
        if (!Listen()) {
            c_.Error(QStringLiteral("Listen Failed"));
            return 1;
        }
        c_.Info(QStringLiteral("Upload size: %1").arg(image_.size()));
        // Port 0 lets the system choose. The socket is bound once, so repeated invitations leave
        // from the same port and a late answer to an earlier one still arrives.
        if (!udp_.bind(o_.host, 0)) {
            c_.Error(QStringLiteral("Listen Failed"));
            return 1;
        }
        // Authenticate reads the answer Invite left behind, so the order is fixed. Both log their
        // own errors.
        if (!Invite() || !Authenticate()) {
            return 1;
        }
        c_.Info(QStringLiteral("Waiting for device..."));
        if (!server_.waitForNewConnection(kAnswerWaitMs)) {
            c_.Error(QStringLiteral("No response from device"));
            return 1;
        }
        // The socket is also a child of server_. The pointer deletes it when Run returns, before
        // the Session and its server go, so it is freed once.
        const std::unique_ptr<QTcpSocket> board(server_.nextPendingConnection());
        server_.close();  // one board, one connection
        return StreamImage(*board, image_, o_.progress, c_);
    }

private:
    bool Listen() {
        const bool fixed = o_.hostPort != 0;
        // A port the user named gets a single try, since no other may take its place.
        for (int tries = 0; tries < (fixed ? 1 : kRandomPortTries); ++tries) {
            const uint16_t port = fixed ? o_.hostPort : RandomPort();
            c_.Info(QStringLiteral("Starting on %1:%2").arg(o_.host.toString()).arg(port));
            if (server_.listen(o_.host, port)) {
                return true;
            }
        }
        return false;
    }

    static uint16_t RandomPort() {
        // The upper bound of bounded() is exclusive; the added 1 makes 60000 possible.
        return static_cast<uint16_t>(
            QRandomGenerator::global()->bounded(kLowestRandomPort, kHighestRandomPort + 1));
    }

    ota::Invitation MakeInvitation() const {
        // The port is asked from the server, because hostPort is 0 when a random one was picked.
        return {o_.imageKind == ImageKind::Filesystem ? ota::kCommandSpiffs : ota::kCommandFlash,
                server_.serverPort(), image_.size(), md5_};
    }

    // Sends the invitation until the board answers; leaves its answer in answer_.
    bool Invite() {
        c_.Write(QStringLiteral("Sending invitation to %1 ").arg(o_.boardText).toUtf8());
        for (int tries = 0; tries < kInvitationTries; ++tries) {
            // A failed send ends the invitation at once, while silence is retried: ten tries at
            // the default 10000 ms wait about 100 seconds in total.
            if (!Send(ota::FormatInvitation(MakeInvitation()))) {
                c_.Write("failed\n");
                c_.Error(QStringLiteral("Host %1 Not Found").arg(o_.boardText));
                return false;
            }
            if (ReadAnswer(o_.inviteTimeoutMs)) {
                c_.Write("\n");
                return true;
            }
            c_.Write(".");
        }
        c_.Write("\n");
        c_.Error(QStringLiteral("No response from the ESP"));
        return false;
    }

    bool Send(const QByteArray& datagram) {
        return udp_.writeDatagram(datagram, o_.board, o_.boardPort) == datagram.size();
    }

    // Only the board's own address is listened to: anyone else on the
    // network could otherwise answer in its place.
    bool ReadAnswer(int waitMs) {
        // One deadline spans the whole call, so a datagram from another address does not restart
        // the wait.
        QDeadlineTimer deadline(waitMs);
        for (;;) {
            if (!udp_.hasPendingDatagrams() &&
                !udp_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                return false;
            }
            QHostAddress from;
            // pendingDatagramSize() is -1 when nothing is there, and resize needs 0 or more. The
            // buffer must fit the whole datagram, because readDatagram drops what does not.
            answer_.resize(static_cast<int>(qMax<qint64>(udp_.pendingDatagramSize(), 0)));
            udp_.readDatagram(answer_.data(), answer_.size(), &from);
            // The tolerant comparison also matches an IPv4 sender reported in its IPv6-mapped
            // form.
            if (from.isEqual(o_.board, QHostAddress::TolerantConversion)) {
                return true;
            }
        }
    }

    bool Authenticate() {
        if (answer_ == "OK") {
            return true;
        }
        if (!answer_.startsWith("AUTH")) {
            c_.Error(QStringLiteral("Bad Answer: %1").arg(PrintableText(answer_)));
            return false;
        }
        c_.Write("Authenticating...");
        // Skips "AUTH" and the space after it, five characters.
        QByteArray nonce = answer_.mid(5).trimmed();
        // The nonce length alone tells the schemes apart: 64 characters mean the newer one, any
        // other length is handled as Classic.
        ota::AuthScheme scheme = nonce.size() == ota::NonceLength(ota::AuthScheme::Newer)
                                     ? ota::AuthScheme::Newer
                                     : ota::AuthScheme::Classic;
        // Runs at most twice: a retry requires the scheme to be Newer, and the retry itself
        // changes it.
        for (;;) {
            if (!SendAuth(scheme, nonce)) {
                c_.Write("FAIL\n");
                c_.Error(QStringLiteral("No Answer to our Authentication"));
                return false;
            }
            if (answer_ == "OK") {
                c_.Write("OK\n");
                return true;
            }
            // A board that keeps its password as an MD5 hash under the newer
            // scheme: ask again and answer with that hash.
            if (scheme == ota::AuthScheme::Newer && Reinvite(&nonce)) {
                c_.Info(QStringLiteral("Retrying authentication with the MD5 password hash"));
                scheme = ota::AuthScheme::NewerMd5Hash;
                continue;
            }
            c_.Write("FAIL\n");
            c_.Error(PrintableText(answer_));
            return false;
        }
    }

    bool SendAuth(ota::AuthScheme scheme, const QByteArray& nonce) {
        // The board need not know these parts, as their hash is sent along with the response.
        const QByteArray cnonceText =
            o_.file.toUtf8() + QByteArray::number(image_.size()) + md5_ + o_.boardText.toUtf8();
        const QByteArray cnonce = ota::ClientNonce(scheme, cnonceText);
        const QByteArray response =
            ota::AuthResponse(scheme, ota::PasswordHash(scheme, o_.password), nonce, cnonce);
        // True means only that an answer came; whether it is "OK" is for Authenticate to see.
        return Send(ota::FormatAuthAnswer({cnonce, response})) && ReadAnswer(kAnswerWaitMs);
    }

    // Gets a new challenge for the second try. The nonce is replaced only on success, but answer_
    // takes on any reply from the board, so after a failure the logged error can be this later
    // reply.
    bool Reinvite(QByteArray* nonce) {
        if (!Send(ota::FormatInvitation(MakeInvitation())) || !ReadAnswer(kAnswerWaitMs) ||
            !answer_.startsWith("AUTH")) {
            return false;
        }
        *nonce = answer_.mid(5).trimmed();
        return true;
    }

    const Options& o_;
    const QByteArray& image_;
    const Console& c_;
    QByteArray md5_;
    QTcpServer server_;
    QUdpSocket udp_;
    QByteArray answer_;
};

}  // namespace

// The temporary Session lasts until Run has returned, and its server and UDP socket close with it.
int Upload(const Options& options, const QByteArray& image, const Console& console) {
    return Session(options, image, console).Run();
}

}  // namespace qvb::espota
