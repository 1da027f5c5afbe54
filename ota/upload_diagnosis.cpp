#include "ota/upload_diagnosis.h"

#include <QRegularExpression>

#include <vector>

#include "ota/write_texts.h"

namespace qvb {

namespace {

// The uploader's words for its failures, most telling first: a failed
// authentication also prints "FAIL" and the board's text, and only one of
// these ends a run.
struct OutputSign {
    QRegularExpression pattern;
    UploadCause cause;
};

const std::vector<OutputSign>& OutputSigns() {
    static const std::vector<OutputSign> signs{
        {QRegularExpression(QStringLiteral("Listen Failed")), UploadCause::HostPortInUse},
        {QRegularExpression(QStringLiteral("No response from the ESP")),
         UploadCause::NotOnAccessPoint},
        {QRegularExpression(QStringLiteral("Host \\S+ Not Found")), UploadCause::NotOnAccessPoint},
        // The board went quiet half-way through the handshake: the PC lost
        // the access point.
        {QRegularExpression(QStringLiteral("No Answer to our Authentication")),
         UploadCause::NotOnAccessPoint},
        {QRegularExpression(QStringLiteral("Authentication Failed|Authenticating\\.\\.\\.FAIL")),
         UploadCause::AuthenticationFailed},
        {QRegularExpression(QStringLiteral("No response from device")),
         UploadCause::BoardCannotConnectBack},
        {QRegularExpression(QStringLiteral("Error Uploading")), UploadCause::ConnectionDropped},
        {QRegularExpression(QStringLiteral("Error response from device|No Result!")),
         UploadCause::ImageRefused},
    };
    return signs;
}

UploadCause CauseOf(const UploadEvidence& e) {
    if (e.resultCode == kWriteResultOk) {
        return UploadCause::None;
    }
    if (!e.uploaderRan) {
        // The PC never reached the board's access point in time.
        return e.resultCode == kWriteResultTimeout ? UploadCause::NotOnAccessPoint
                                                   : UploadCause::None;
    }
    // Output comes in reads, not lines; joined, a word split between two
    // reads is whole again.
    const QString text = e.output.join(QString());
    for (const OutputSign& sign : OutputSigns()) {
        if (sign.pattern.match(text).hasMatch()) {
            return sign.cause;
        }
    }
    if (e.boardVerdict == QStringLiteral("BR")) {
        return UploadCause::ImageRefused;
    }
    if (e.resultCode == kWriteResultTimeout) {
        return UploadCause::NoVerdict;
    }
    if (e.resultCode == kWriteResultToolError && text.trimmed().isEmpty()) {
        return UploadCause::UploaderNotStarted;
    }
    return UploadCause::None;
}

QString FirewallRemedy(uint16_t hostPort) {
    if (hostPort != 0) {
        return QStringLiteral(
                   "対処: PCのファイアウォールでespotaの受信接続、またはTCPポート%1の受信を許可して"
                   "ください。")
            .arg(hostPort);
    }
    return QStringLiteral(
        "対処: PCのファイアウォールでespotaの受信接続を許可してください"
        "（設定OtaHostPortで受信ポートを固定すると、そのポートだけを許可できます）。");
}

// What the network check saw before the upload, as one more sentence.
QString FirewallSeenBefore(const QString& finding) {
    if (finding.isEmpty()) {
        return {};
    }
    return QStringLiteral("書き込み前の確認: ") + finding + QStringLiteral("。");
}

QString PortInUseRemedy(uint16_t hostPort) {
    if (hostPort != 0) {
        return QStringLiteral(
                   "対処: "
                   "TCPポート%1を使っているプログラムを終了するか、設定OtaHostPortを変えてくださ"
                   "い。")
            .arg(hostPort);
    }
    return QStringLiteral("対処: もう一度書き込みを行ってください。");
}

}  // namespace

UploadDiagnosis DiagnoseUpload(const UploadEvidence& e, const QString& firewallFinding) {
    const UploadCause cause = CauseOf(e);
    switch (cause) {
        case UploadCause::None:
            return {};
        case UploadCause::NotOnAccessPoint:
            return {
                cause,
                QStringLiteral("原因: I/Fボードが応答しません。PCがI/FボードのWi-Fiアクセスポイン"
                               "トに接続されていません。"),
                QStringLiteral("対処: PCをI/FボードのWi-Fiアクセスポイントに接続してから、もう一"
                               "度書き込みを行ってください。")};
        case UploadCause::AuthenticationFailed:
            return {
                cause,
                QStringLiteral("原因: 認証に失敗しました。ツールのOTAパスワードがI/Fボードのファ"
                               "ームウェアと一致しません。"),
                QStringLiteral("対処: 設定OTAPasswordをI/Fボードのファームウェアのパスワードに合"
                               "わせてください。")};
        case UploadCause::BoardCannotConnectBack:
            return {
                cause,
                QStringLiteral("原因: I/FボードがPCに接続できませんでした。PCのファイアウォールが"
                               "espotaへの受信接続を遮断しています。") +
                    FirewallSeenBefore(firewallFinding),
                FirewallRemedy(e.hostPort)};
        case UploadCause::HostPortInUse:
            return {cause, QStringLiteral("原因: PC側の受信ポートが使用中です。"),
                    PortInUseRemedy(e.hostPort)};
        case UploadCause::ConnectionDropped:
            return {cause, QStringLiteral("原因: 転送中にI/Fボードとの接続が切れました。"),
                    QStringLiteral("対処: PCをI/Fボードに近づけ、Wi-Fi接続を確認して、もう一度書き"
                                   "込みを行ってください。")};
        case UploadCause::ImageRefused:
            return {cause,
                    QStringLiteral("原因: I/Fボードがファームウェアを受け付けませんでした。"),
                    QStringLiteral("対処: 接続製品を再起動し、もう一度書き込みを行ってください。")};
        case UploadCause::NoVerdict:
            return {cause,
                    QStringLiteral("原因: 時間内にI/Fボードから書き込み結果が届きませんでした。"),
                    QStringLiteral("対処: I/FボードとPCの接続（COMポートとWi-Fi）を確認し、もう一度"
                                   "書き込みを行ってください。")};
        case UploadCause::UploaderNotStarted:
            return {cause, QStringLiteral("原因: espotaを起動できませんでした。"),
                    QStringLiteral("対処: 「実行ファイル再設定」でespotaを選び直してください。")};
    }
    return {};
}

QString UploadCauseName(UploadCause cause) {
    switch (cause) {
        case UploadCause::None:
            return {};
        case UploadCause::NotOnAccessPoint:
            return QStringLiteral("not-on-access-point");
        case UploadCause::AuthenticationFailed:
            return QStringLiteral("authentication-failed");
        case UploadCause::BoardCannotConnectBack:
            return QStringLiteral("no-connect-back");
        case UploadCause::HostPortInUse:
            return QStringLiteral("host-port-in-use");
        case UploadCause::ConnectionDropped:
            return QStringLiteral("connection-dropped");
        case UploadCause::ImageRefused:
            return QStringLiteral("image-refused");
        case UploadCause::NoVerdict:
            return QStringLiteral("no-verdict");
        case UploadCause::UploaderNotStarted:
            return QStringLiteral("uploader-not-started");
    }
    return {};
}

}  // namespace qvb
