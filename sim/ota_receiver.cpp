/*
 * Plays the board's side of an OTA upload on loopback: it takes a UDP invitation, asks for a
 * password if the scenario has one, connects back over TCP, receives the image and answers with a
 * verdict. phase_ decides what counts: datagrams matter only in Idle and WaitAuth, image bytes
 * only in Receiving. A transfer ends in Complete, with a verdict, or in Abandon, without one; both
 * return to Idle and call the finished hook. The scenario adds link delays and faults on the way.
 */
#include "sim/ota_receiver.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTcpSocket>

#include "sim/app_image.h"

namespace qvb::sim {
namespace {

// The board gives up after this many silent seconds in a transfer.
constexpr int kSilentSecondsAllowed = 3;
// silentSeconds_ counts these polls, so the interval must stay one second for the limit above to
// mean seconds.
constexpr int kSilencePollMs = 1000;

QByteArray RandomNonce(ota::AuthScheme scheme) {
    QByteArray seed(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(seed.begin(), seed.end());
    return ota::ClientNonce(scheme, seed);  // same hash and length the scheme uses
}

}  // namespace

OtaReceiver::OtaReceiver(const Scenario& scenario, Hooks hooks, QObject* parent)
    : QObject(parent), scenario_(scenario), hooks_(std::move(hooks)) {
    connect(&udp_, &QUdpSocket::readyRead, this, [this] { OnDatagram(); });
    silence_.setInterval(kSilencePollMs);
    connect(&silence_, &QTimer::timeout, this, [this] { OnSilence(); });
}

// A transfer cut short by the program's end is not reported as a failed upload.
OtaReceiver::~OtaReceiver() {
    if (tcp_) {
        QObject::disconnect(tcp_.get(), nullptr, this, nullptr);
    }
}

bool OtaReceiver::Listen(uint16_t port, QString* error) {
    if (!udp_.bind(QHostAddress(QHostAddress::LocalHost), port)) {
        *error = udp_.errorString();
        return false;
    }
    return true;
}

void OtaReceiver::OnDatagram() {
    // Drains the queue, because readyRead is not emitted again while a datagram is still waiting.
    while (udp_.hasPendingDatagrams()) {
        const QNetworkDatagram d = udp_.receiveDatagram();
        const QHostAddress from = d.senderAddress();
        if (!from.isLoopback()) {
            continue;  // never answer anything but loopback
        }
        const QByteArray data = d.data();
        // Only the address and port that sent the invitation may answer the challenge. Anything
        // that does not parse as an answer falls through and may be a new invitation, which
        // restarts the exchange with a new nonce.
        if (phase_ == Phase::WaitAuth && from.isEqual(peer_) && d.senderPort() == peerPort_) {
            if (const auto answer = ota::ParseAuthAnswer(data)) {
                HandleAuth(*answer);
                continue;
            }
        }
        // In the other phases invitations are dropped, so peer_ and invitation_ stay fixed while a
        // transfer runs.
        if (phase_ == Phase::Idle || phase_ == Phase::WaitAuth) {
            if (const auto invitation = ota::ParseInvitation(data)) {
                HandleInvitation(*invitation, from, static_cast<uint16_t>(d.senderPort()));
            }
        }
    }
}

void OtaReceiver::HandleInvitation(const ota::Invitation& invitation, const QHostAddress& from,
                                   uint16_t fromPort) {
    if (hooks_.accepting && !hooks_.accepting()) {
        Trace(QStringLiteral("OTA invitation ignored: access point not joined"));
        return;
    }
    invitation_ = invitation;
    peer_ = from;
    peerPort_ = fromPort;
    Trace(QStringLiteral("OTA invitation: %1")
              .arg(QString::fromLatin1(ota::FormatInvitation(invitation).trimmed())));
    if (scenario_.otaPassword.isEmpty()) {
        Reply("OK");
        ConnectBack();
        return;
    }
    nonce_ = RandomNonce(scenario_.authScheme);
    phase_ = Phase::WaitAuth;
    Reply("AUTH " + nonce_);
}

void OtaReceiver::HandleAuth(const ota::AuthAnswer& answer) {
    const ota::AuthScheme scheme = scenario_.authScheme;
    // The response is recomputed from the password hash, the nonce sent in the challenge and the
    // uploader's own cnonce; the cnonce must also have the scheme's length.
    const QByteArray expected = ota::AuthResponse(
        scheme, ota::PasswordHash(scheme, scenario_.otaPassword), nonce_, answer.cnonce);
    const bool good =
        answer.cnonce.size() == ota::NonceLength(scheme) && answer.response == expected;
    if (!good) {
        Trace(QStringLiteral("OTA authentication failed"));
        // Back in Idle, another answer to the same nonce is ignored; the uploader has to send a
        // new invitation.
        phase_ = Phase::Idle;
        Reply("Authentication Failed");
        return;
    }
    Trace(QStringLiteral("OTA authentication OK"));
    Reply("OK");
    ConnectBack();
}

// Under the link model the answer pays the invitation's way in and its own way back.
void OtaReceiver::Reply(const QByteArray& text) {
    if (!scenario_.linkModel) {
        udp_.writeDatagram(text, peer_, peerPort_);
        return;
    }
    // The peer is captured by value, since a later invitation may change peer_ before the timer
    // fires.
    QTimer::singleShot(LinkRttMs(), this, [this, text, peer = peer_, port = peerPort_] {
        udp_.writeDatagram(text, peer, port);
    });
}

// Needs scenario_.linkModel to be set. The division drops fractions: 10'000 us gives 10 ms, 900 us
// gives 0.
int OtaReceiver::LinkRttMs() const {
    return static_cast<int>(scenario_.linkModel->rttUs / 1000);
}

// The board connects to the invitation's source address; a board that cannot
// take the image never connects.
void OtaReceiver::ConnectBack() {
    // By now the uploader has been told OK, so in this case and the next it sees a missing
    // connection, not a refusal. Neither the started nor the finished hook is called.
    if (scenario_.noConnectBack) {
        Trace(QStringLiteral("OTA connection back blocked"));
        phase_ = Phase::Idle;
        return;
    }
    if (invitation_.size > kPartitionSize) {
        Trace(QStringLiteral("OTA image of %1 bytes does not fit").arg(invitation_.size));
        phase_ = Phase::Idle;
        return;
    }
    phase_ = Phase::Connecting;
    received_.clear();
    received_.reserve(invitation_.size);
    md5_.reset();
    silentSeconds_ = 0;
    // The old board_ was built on the old socket, so it goes before tcp_ is replaced.
    board_.reset();
    tcp_ = std::make_unique<QTcpSocket>();
    tcp_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(tcp_.get(), &QTcpSocket::connected, this, [this] {
        phase_ = Phase::Receiving;
        silence_.start();
        board_ =
            std::make_unique<BoardOtaSocket>(*tcp_, scenario_.linkModel, invitation_.size,
                                             [this](QByteArray read) { OnRead(std::move(read)); });
        if (hooks_.started) {
            hooks_.started();
        }
    });
    connect(tcp_.get(), &QTcpSocket::errorOccurred, this, [this] {
        // Complete and Abandon set Idle before they close the socket, so the errors that closing
        // brings are not taken for a lost connection.
        if (phase_ == Phase::Connecting || phase_ == Phase::Receiving || phase_ == Phase::Stalled) {
            Abandon(QStringLiteral("OTA connection lost: %1").arg(tcp_->errorString()));
        }
    });
    // Under the link model the connection is up a round trip later: the
    // invitation's way in, then the handshake's.
    const int delayMs = scenario_.linkModel ? LinkRttMs() : 0;
    // With the socket as context, the delayed connect is cancelled if the socket is destroyed
    // first.
    QTimer::singleShot(delayMs, tcp_.get(),
                       [this] { tcp_->connectToHost(peer_, invitation_.pcPort); });
}

void OtaReceiver::OnRead(QByteArray chunk) {
    if (phase_ != Phase::Receiving) {
        return;
    }
    // Bytes beyond the announced size are cut off: with 900 of 1000 received, a chunk of 200 keeps
    // 100.
    chunk.truncate(invitation_.size - received_.size());
    if (chunk.isEmpty()) {
        return;
    }
    silentSeconds_ = 0;
    const int64_t start = received_.size();
    // Flips one byte before it is stored and hashed, so the MD5 check sees the damage. With start
    // 1460 and a chunk of 1460, position 2000 is index 540.
    if (scenario_.corruptUploadAtByte && *scenario_.corruptUploadAtByte >= start &&
        *scenario_.corruptUploadAtByte < start + chunk.size()) {
        const int at = static_cast<int>(*scenario_.corruptUploadAtByte - start);
        chunk[at] = static_cast<char>(chunk[at] ^ 0xFF);
    }
    received_ += chunk;
    md5_.addData(chunk);
    // Compared after the whole chunk is added: with chunks of 1460, a limit of 2000 acts at 2920
    // bytes. The chunk that crosses it is never acknowledged, and a drop wins over a stall.
    if (scenario_.dropUploadAtByte && received_.size() >= *scenario_.dropUploadAtByte) {
        Abandon(QStringLiteral("OTA connection dropped after %1 bytes").arg(received_.size()));
        return;
    }
    if (scenario_.stallUploadAtByte && received_.size() >= *scenario_.stallUploadAtByte) {
        // No more acknowledgements and no give-up: the uploader waits for ever.
        phase_ = Phase::Stalled;
        silence_.stop();
        board_->StopReading();
        Trace(QStringLiteral("OTA upload stalled after %1 bytes").arg(received_.size()));
        return;
    }
    // Acknowledges the kept length as decimal text. It must come before Complete, so that the
    // verdict follows the last count.
    board_->Answer(QByteArray::number(chunk.size()));
    if (received_.size() == invitation_.size) {
        Complete();
    }
}

void OtaReceiver::OnSilence() {
    // OnRead sets the count back to 0, so the third tick in a row without data ends the transfer,
    // two to three seconds after the last chunk.
    if (++silentSeconds_ < kSilentSecondsAllowed) {
        return;
    }
    Abandon(QStringLiteral("OTA transfer timed out after %1 bytes").arg(received_.size()));
}

// The first failing check names the verdict. The version is set only for an application image that
// passes them all, so it stays empty for a SPIFFS upload.
QByteArray OtaReceiver::Verdict(std::optional<QByteArray>* version) const {
    if (md5_.result().toHex() != invitation_.md5.toLower()) {
        return "MD5 Check Failed";
    }
    if (invitation_.command == ota::kCommandSpiffs) {
        return "OK";
    }
    // received_ has at least one byte here: Complete runs only after OnRead has added a non-empty
    // chunk.
    if (static_cast<uint8_t>(received_[0]) != 0xE9) {
        return "Wrong Magic Byte";
    }
    const ImageCheck check = CheckAppImage(received_);
    if (!check.Ok()) {
        Trace(QStringLiteral("OTA image refused: %1").arg(check.detail));
        return "Could Not Activate The Firmware";
    }
    *version = check.description.version;
    return "OK";
}

void OtaReceiver::Complete() {
    silence_.stop();
    phase_ = Phase::Idle;
    UploadOutcome outcome;
    const QByteArray verdict = Verdict(&outcome.version);
    outcome.good = verdict == "OK";
    board_->StopReading();
    board_->Answer(outcome.good ? verdict : verdict + "\r\n");
    board_->CloseAfterAnswers();
    Trace(QStringLiteral("OTA upload of %1 bytes: %2")
              .arg(received_.size())
              .arg(QString::fromLatin1(verdict)));
    received_.clear();
    // Called last, when the phase is Idle and the buffer is empty, so the hook finds the receiver
    // ready for another invitation.
    if (hooks_.finished) {
        hooks_.finished(outcome);
    }
}

// Ends a transfer without a verdict: the connection is cut, no text is sent.
void OtaReceiver::Abandon(const QString& why) {
    silence_.stop();
    phase_ = Phase::Idle;
    // board_ exists only once the connection is up. A connect that fails earlier also ends here,
    // so finished can be called without started before it.
    if (board_) {
        board_->StopReading();
    }
    tcp_->abort();
    Trace(why);
    received_.clear();
    if (hooks_.finished) {
        hooks_.finished(UploadOutcome{});
    }
}

void OtaReceiver::Trace(const QString& line) const {
    if (hooks_.trace) {
        hooks_.trace(line);
    }
}

}  // namespace qvb::sim
