#include "espota/upload.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <memory>

#include "espota/ota_protocol.h"

namespace qvb::espota {
namespace {

constexpr int kInvitationTries = 10;
constexpr int kAnswerWaitMs = 10000;  // authentication, connection, each chunk's reply
constexpr int kChunkSize = 1024;
constexpr int kResultReads = 5;
constexpr int kBarLength = 60;

class Session {
public:
    Session(const Options& o, const Console& c) : o_(o), c_(c) {}

    int Run() {
        QFile file(o_.file);
        if (!file.open(QIODevice::ReadOnly)) {
            c_.Critical(QStringLiteral("Cannot read %1: %2").arg(o_.file, file.errorString()));
            return 1;
        }
        image_ = file.readAll();
        md5_ = QCryptographicHash::hash(image_, QCryptographicHash::Md5).toHex();
        const uint16_t hostPort =
            o_.hostPort ? o_.hostPort
                        : static_cast<uint16_t>(QRandomGenerator::global()->bounded(10000, 60001));
        c_.Info(QStringLiteral("Starting on %1:%2").arg(o_.host.toString()).arg(hostPort));
        if (!server_.listen(o_.host, hostPort)) {
            c_.Error(QStringLiteral("Listen Failed"));
            return 1;
        }
        c_.Info(QStringLiteral("Upload size: %1").arg(image_.size()));
        udp_.bind(o_.host, 0);
        if (!Invite() || !Authenticate()) {
            return 1;
        }
        c_.Info(QStringLiteral("Waiting for device..."));
        if (!server_.waitForNewConnection(kAnswerWaitMs)) {
            c_.Error(QStringLiteral("No response from device"));
            return 1;
        }
        board_.reset(server_.nextPendingConnection());
        board_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return Transfer() ? 0 : 1;
    }

private:
    // Sends the invitation until the board answers; leaves its answer in answer_.
    bool Invite() {
        const ota::Invitation invitation{o_.spiffs ? ota::kCommandSpiffs : ota::kCommandFlash,
                                         server_.serverPort(), image_.size(), md5_};
        c_.Write(QStringLiteral("Sending invitation to %1 ").arg(o_.boardText).toUtf8());
        const int waitMs = static_cast<int>(o_.inviteTimeoutSec * 1000);
        for (int tries = 0; tries < kInvitationTries; ++tries) {
            if (udp_.writeDatagram(ota::FormatInvitation(invitation), o_.board, o_.boardPort) < 0) {
                c_.Write("failed\n");
                c_.Error(QStringLiteral("Host %1 Not Found").arg(o_.boardText));
                return false;
            }
            if (ReadDatagram(waitMs)) {
                c_.Write("\n");
                return true;
            }
            c_.Write(".");
        }
        c_.Write("\n");
        c_.Error(QStringLiteral("No response from the ESP"));
        return false;
    }

    bool ReadDatagram(int waitMs) {
        if (!udp_.hasPendingDatagrams() && !udp_.waitForReadyRead(waitMs)) {
            return false;
        }
        answer_.resize(static_cast<int>(qMax<qint64>(udp_.pendingDatagramSize(), 0)));
        udp_.readDatagram(answer_.data(), answer_.size());
        return true;
    }

    bool Authenticate() {
        if (answer_ == "OK") {
            return true;
        }
        if (!answer_.startsWith("AUTH")) {
            c_.Error(QStringLiteral("Bad Answer: %1").arg(QString::fromUtf8(answer_)));
            return false;
        }
        c_.Write("Authenticating...");
        QByteArray nonce = answer_.mid(5).trimmed();
        ota::AuthScheme scheme =
            nonce.size() == 64 ? ota::AuthScheme::Newer : ota::AuthScheme::Classic;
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
            c_.Error(QString::fromUtf8(answer_));
            return false;
        }
    }

    bool SendAuth(ota::AuthScheme scheme, const QByteArray& nonce) {
        const QByteArray cnonceText =
            o_.file.toUtf8() + QByteArray::number(image_.size()) + md5_ + o_.boardText.toUtf8();
        const QByteArray cnonce = ota::ClientNonce(scheme, cnonceText);
        const QByteArray response =
            ota::AuthResponse(scheme, ota::PasswordHash(scheme, o_.password), nonce, cnonce);
        udp_.writeDatagram(ota::FormatAuthAnswer({cnonce, response}), o_.board, o_.boardPort);
        return ReadDatagram(kAnswerWaitMs);
    }

    bool Reinvite(QByteArray* nonce) {
        const ota::Invitation invitation{o_.spiffs ? ota::kCommandSpiffs : ota::kCommandFlash,
                                         server_.serverPort(), image_.size(), md5_};
        udp_.writeDatagram(ota::FormatInvitation(invitation), o_.board, o_.boardPort);
        if (!ReadDatagram(kAnswerWaitMs) || !answer_.startsWith("AUTH")) {
            return false;
        }
        *nonce = answer_.mid(5).trimmed();
        return true;
    }

    bool Transfer() {
        ShowProgress(0);
        bool lastContainedOk = false;
        for (qsizetype offset = 0; offset < image_.size(); offset += kChunkSize) {
            board_->write(image_.mid(offset, kChunkSize));
            const bool sent = board_->waitForBytesWritten(kAnswerWaitMs);
            if (!sent || !board_->waitForReadyRead(kAnswerWaitMs)) {
                c_.Write("\n");
                c_.Error(QStringLiteral("Error Uploading"));
                return false;
            }
            lastContainedOk = board_->readAll().contains("OK");
            ShowProgress(qMin<qsizetype>(offset + kChunkSize, image_.size()));
        }
        if (!o_.progressBar) {
            c_.Write("\n");
        }
        if (lastContainedOk) {
            c_.Info(QStringLiteral("Success"));
            return true;
        }
        return AwaitResult();
    }

    bool AwaitResult() {
        c_.Info(QStringLiteral("Waiting for result..."));
        for (int reads = 0; reads < kResultReads; ++reads) {
            if (!board_->waitForReadyRead(kAnswerWaitMs) && board_->bytesAvailable() == 0) {
                if (board_->state() == QAbstractSocket::ConnectedState) {
                    c_.Error(QStringLiteral("No Result!"));
                    return false;
                }
                continue;  // closed: every further read comes back empty
            }
            const QByteArray data = board_->readAll();
            c_.Info(QStringLiteral("Result: %1").arg(QString::fromUtf8(data)));
            if (data.contains("OK")) {
                c_.Info(QStringLiteral("Success"));
                return true;
            }
        }
        c_.Error(QStringLiteral("Error response from device"));
        return false;
    }

    void ShowProgress(qsizetype sent) const {
        if (!o_.progressBar) {
            c_.Write(sent == 0 ? QByteArray("Uploading") : QByteArray("."));
            return;
        }
        const double part = image_.isEmpty() ? 1.0 : double(sent) / double(image_.size());
        const int block = static_cast<int>(kBarLength * part + 0.5);
        QByteArray bar = "\rUploading: [" + QByteArray(block, '=') +
                         QByteArray(kBarLength - block, ' ') + "] " +
                         QByteArray::number(static_cast<int>(part * 100)) + "% ";
        if (sent == image_.size()) {
            bar += "Done...\n";
        }
        c_.Write(bar);
    }

    const Options& o_;
    const Console& c_;
    QByteArray image_;
    QByteArray md5_;
    QTcpServer server_;
    QUdpSocket udp_;
    std::unique_ptr<QTcpSocket> board_;
    QByteArray answer_;
};

}  // namespace

int Upload(const Options& options, const Console& console) {
    return Session(options, console).Run();
}

}  // namespace qvb::espota
