#include "ota/upload_diagnosis.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

#include "ota/espota_selection.h"
#include "ota/remedy_steps.h"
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
         UploadCause::InvitationUnanswered},
        {QRegularExpression(QStringLiteral("Host \\S+ Not Found")),
         UploadCause::InvitationUnanswered},
        {QRegularExpression(QStringLiteral("No Answer to our Authentication")),
         UploadCause::AuthenticationUnanswered},
        {QRegularExpression(QStringLiteral("Authentication Failed|Authenticating\\.\\.\\.FAIL")),
         UploadCause::AuthenticationFailed},
        {QRegularExpression(QStringLiteral("No response from device")),
         UploadCause::BoardCannotConnectBack},
        {QRegularExpression(QStringLiteral("Error Uploading")), UploadCause::ConnectionDropped},
        {QRegularExpression(QStringLiteral("No Result!")), UploadCause::NoResultAfterTransfer},
        {QRegularExpression(QStringLiteral("Error response from device")),
         UploadCause::ImageRefused},
    };
    return signs;
}

UploadCause CauseOf(const UploadEvidence& e) {
    if (e.result == WriteResult::Ok) {
        return UploadCause::None;
    }
    if (!e.uploaderRan) {
        // The board answered on the link all along; it never said the PC
        // had joined its access point.
        return e.result == WriteResult::Timeout ? UploadCause::NoAccessPointReport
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
    if (e.result == WriteResult::Timeout) {
        return UploadCause::NoVerdict;
    }
    if (e.result == WriteResult::ToolError && text.trimmed().isEmpty()) {
        return e.interpreter == UploaderInterpreter::Missing ? UploadCause::PythonMissing
                                                             : UploadCause::UploaderNotRunnable;
    }
    return UploadCause::None;
}

QString Cause(const QString& text) {
    return kCausePrefix + text;
}

QString Remedy(const QString& text) {
    return QStringLiteral("対処: ") + text;
}

// The code-3 result page asks for a restart of the product and the tool; the
// remedies under it start the same way.
QString RestartThen(const QString& step) {
    return Remedy(QStringLiteral("接続製品とソフトを再起動し、") + step);
}

QString JoinedAccessPoint(const UploadEvidence& e) {
    return QStringLiteral(
               "PCのWi-Fiが書き込み開始時に表示したSSID「%1」に接続されていることを確認"
               "してから、もう一度書き込みを行ってください。")
        .arg(e.accessPoint);
}

QString ReselectUploader() {
    return QStringLiteral("メニューの「設定」→「実行ファイル再設定」で%1を選び直してください。")
        .arg(EspotaDisplayName());
}

// What the network check saw before the upload, as one more sentence.
QString FirewallSeenBefore(const QString& finding) {
    if (finding.isEmpty()) {
        return {};
    }
    return QStringLiteral("書き込み前の確認: ") + finding + QStringLiteral("。");
}

// The board's connection never came: the firewall is the likely reason, not a
// proven one, even where the check saw a rule missing.
QString FirewallSuspicion() {
    return QStringLiteral("PCのファイアウォールが接続を遮断している可能性があります。");
}

QString FirewallRemedy(const UploadEvidence& e) {
    QString text = FirewallAllowStep() + QStringLiteral("、もう一度書き込みを行ってください。");
    if (e.hostPort != 0) {
        text += QStringLiteral("%1で固定したTCPポート%2の受信を許可しても同じです。")
                    .arg(SettingsFileKey(e.settingsFile, QStringLiteral("OtaHostPort")),
                         QString::number(e.hostPort));
    }
    return Remedy(text);
}

QString PortInUseRemedy(const UploadEvidence& e) {
    if (e.hostPort == 0) {
        return RestartThen(QStringLiteral("もう一度書き込みを行ってください。"));
    }
    return Remedy(FreeHostPortStep(e.hostPort, e.settingsFile));
}

UploadDiagnosis Diagnosis(UploadCause cause, const UploadEvidence& e,
                          const QString& firewallFinding) {
    switch (cause) {
        case UploadCause::None:
            return {};
        case UploadCause::NoAccessPointReport:
            return {cause,
                    Cause(QStringLiteral("接続待ちの時間内に、PCがWi-Fiアクセスポイントに接続した"
                                         "という報告がI/Fボードからありませんでした。")),
                    Remedy(QStringLiteral("PCのWi-Fiを書き込み開始時に表示したSSID「%1」に接続し"
                                          "てから、もう一度書き込みを行ってください。")
                               .arg(e.accessPoint))};
        case UploadCause::InvitationUnanswered:
            return {cause,
                    Cause(QStringLiteral("I/Fボードが%1の書き込み開始要求に応答しませんでした。")
                              .arg(EspotaDisplayName())),
                    RestartThen(JoinedAccessPoint(e))};
        case UploadCause::AuthenticationUnanswered:
            return {cause,
                    Cause(QStringLiteral("I/Fボードは書き込み開始要求に応答しましたが、その後の認証"
                                         "に応答しませんでした。")),
                    RestartThen(JoinedAccessPoint(e))};
        case UploadCause::AuthenticationFailed:
            return {cause,
                    Cause(QStringLiteral("I/Fボードが認証を拒否しました。ツールのOTAパスワードがI/F"
                                         "ボードのファームウェアと一致しません。")),
                    Remedy(SettingsFileKey(e.settingsFile, QStringLiteral("OTAPassword")) +
                           QStringLiteral("を、I/Fボードのファームウェアのパスワードに合わせて"
                                          "ください（メモ帳で編集し、ソフトを再起動します）。"))};
        case UploadCause::BoardCannotConnectBack:
            return {cause,
                    Cause(QStringLiteral("%1の待ち時間内に、I/FボードからPCへの接続がありませんで"
                                         "した。")
                              .arg(EspotaDisplayName()) +
                          FirewallSuspicion() + FirewallSeenBefore(firewallFinding)),
                    FirewallRemedy(e)};
        case UploadCause::HostPortInUse:
            return {cause,
                    Cause(QStringLiteral("%1がPC側の受信ポートを開けませんでした。")
                              .arg(EspotaDisplayName())),
                    PortInUseRemedy(e)};
        case UploadCause::ConnectionDropped:
            return {cause, Cause(QStringLiteral("転送中にI/Fボードとの接続が切れました。")),
                    Remedy(QStringLiteral("PCをI/Fボードに近づけ、") + JoinedAccessPoint(e))};
        case UploadCause::NoResultAfterTransfer:
            return {cause,
                    Cause(QStringLiteral("転送は終わりましたが、I/Fボードから結果が届きませんでし"
                                         "た。")),
                    RestartThen(QStringLiteral("もう一度書き込みを行ってください。"))};
        case UploadCause::ImageRefused:
            return {cause,
                    Cause(QStringLiteral("I/Fボードがファームウェアを受け付けませんでした。")),
                    RestartThen(QStringLiteral("もう一度書き込みを行ってください。"))};
        case UploadCause::NoVerdict:
            return {
                cause,
                Cause(QStringLiteral("時間内にI/Fボードから書き込み結果が届きませんでした。")),
                Remedy(QStringLiteral("リーダーのUSBケーブルを確認し、") + JoinedAccessPoint(e))};
        case UploadCause::UploaderNotRunnable:
            return {
                cause,
                Cause(QStringLiteral("%1を起動できませんでした。ファイル「%2」がないか、実行でき"
                                     "ないファイルです。")
                          .arg(EspotaDisplayName(), QDir::toNativeSeparators(e.uploaderPath))),
                Remedy(ReselectUploader())};
        case UploadCause::PythonMissing:
            return {cause,
                    Cause(QStringLiteral("%1はPythonのスクリプトですが、python3が見つかりませんで"
                                         "した。")
                              .arg(QFileInfo(e.uploaderPath).fileName())),
                    Remedy(QStringLiteral("python3をインストールするか、") + ReselectUploader())};
    }
    return {};
}

}  // namespace

UploadDiagnosis DiagnoseUpload(const UploadEvidence& e, const QString& firewallFinding) {
    return Diagnosis(CauseOf(e), e, firewallFinding);
}

QString UploadCauseName(UploadCause cause) {
    switch (cause) {
        case UploadCause::None:
            return {};
        case UploadCause::NoAccessPointReport:
            return QStringLiteral("not-on-access-point");
        case UploadCause::InvitationUnanswered:
            return QStringLiteral("no-invitation-answer");
        case UploadCause::AuthenticationUnanswered:
            return QStringLiteral("authentication-unanswered");
        case UploadCause::AuthenticationFailed:
            return QStringLiteral("authentication-failed");
        case UploadCause::BoardCannotConnectBack:
            return QStringLiteral("no-connect-back");
        case UploadCause::HostPortInUse:
            return QStringLiteral("host-port-in-use");
        case UploadCause::ConnectionDropped:
            return QStringLiteral("connection-dropped");
        case UploadCause::NoResultAfterTransfer:
            return QStringLiteral("no-result-after-transfer");
        case UploadCause::ImageRefused:
            return QStringLiteral("image-refused");
        case UploadCause::NoVerdict:
            return QStringLiteral("no-verdict");
        case UploadCause::UploaderNotRunnable:
            return QStringLiteral("uploader-not-started");
        case UploadCause::PythonMissing:
            return QStringLiteral("python3-missing");
    }
    return {};
}

}  // namespace qvb
