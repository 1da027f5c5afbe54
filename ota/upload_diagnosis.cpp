/*
 * Turns the evidence of an ended write into a cause and two lines of Japanese text, one for what
 * was seen and one for what to do. DiagnoseUpload lets CauseOf pick the cause from the evidence
 * alone, then Diagnosis builds the wording. The network check therefore does not change which
 * cause is chosen, only how a port or firewall problem is described. UploadCauseName gives the
 * same causes their short names, so a new cause needs an entry in both switches.
 */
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
    // Searched for anywhere in the joined output and case-sensitive; it is not tied to the start
    // of a line.
    QRegularExpression pattern;
    UploadCause cause;
};

// Built on the first call and reused afterwards. CauseOf takes the first entry that matches, not
// the words printed first: output holding both "Error Uploading" and "No response from device"
// gives BoardCannotConnectBack, because that entry stands higher. Moving an entry can change the
// diagnosis.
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

// The order of the tests decides. A result of Ok wins over any error words in the output, an
// unsaved image is settled before uploaderRan is asked, and the uploader's own words come before
// the board's verdict and the timeout.
UploadCause CauseOf(const UploadEvidence& e) {
    if (e.result == WriteResult::Ok) {
        return UploadCause::None;
    }
    if (e.imageNotSaved) {
        return UploadCause::ImageNotSaved;
    }
    // Only a timeout points anywhere here; any other failure before the uploader started gives
    // None, and so no lines to show.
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
    // Asked only when none of the uploader's known words matched. It stands before the timeout
    // test, so a board that refused the image is reported as such even when the result is Timeout.
    if (e.boardVerdict == QStringLiteral("BR")) {
        return UploadCause::ImageRefused;
    }
    // Started and NotStarted both become NoVerdict here; NoVerdictDiagnosis tells them apart again
    // in the wording.
    if (e.result == WriteResult::Timeout) {
        // An uploader given up on mid-transfer: its chunks stopped going.
        return e.transfer == UploadTransfer::StoppedMoving ? UploadCause::ConnectionDropped
                                                           : UploadCause::NoVerdict;
    }
    // A tool error with nothing but whitespace in the output is taken as an uploader that never
    // got going. One unknown word of output is enough to skip this and end as None.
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

// A full sentence without the "対処: " prefix: callers pass it through Remedy or RestartThen, which
// add the prefix once, and may put a first step ending in a comma before it.
QString JoinedAccessPoint(const UploadEvidence& e) {
    return QStringLiteral(
               "PCのWi-Fiが書き込み開始時に表示したSSID「%1」に接続されていることを確認"
               "してから、もう一度書き込みを行ってください。")
        .arg(e.accessPoint);
}

// which: the uploader as the remedy names it ("espota.exe", "新しいespota.exe").
QString ReselectUploader(const QString& which = EspotaDisplayName()) {
    // Also without the prefix, so that it can close a longer remedy.
    return QStringLiteral("メニューの「設定」→「実行ファイル再設定」で%1を選び直してください。")
        .arg(which);
}

// An uploader that knows only the older scheme is refused as a wrong password is.
UploadDiagnosis RefusedDiagnosis(const UploadEvidence& e) {
    // In the remedy below, .arg applies to the literal it follows and not to the joined text, so a
    // percent sign in the settings file's path is not taken for a placeholder.
    const QString uploader = EspotaDisplayName();
    return {
        UploadCause::AuthenticationFailed,
        Cause(QStringLiteral("I/Fボードが認証を拒否しました。ツールのOTAパスワードがI/Fボードの"
                             "ファームウェアと一致しないか、%1が古く、I/Fボードの認証方式に対応"
                             "していない可能性があります。")
                  .arg(uploader)),
        // The key is read but never written, so the line is not in the file yet.
        Remedy(SettingsFileText(e.settingsFile) +
               QStringLiteral("をメモ帳などで開き、「[Option]」の行の下に「OTAPassword=パスワー"
                              "ド」の1行（パスワードはI/Fボードのファームウェアのもの）を加えて、"
                              "ソフトを再起動してください。%1が古い場合は、")
                   .arg(uploader) +
               ReselectUploader(QStringLiteral("新しい") + uploader))};
}

// The uploader could not listen: "in use" only where the check saw it so.
UploadDiagnosis ListenDiagnosis(const UploadEvidence& e,
                                const std::optional<NetworkCheckReport>& check) {
    // The one fact common to all the branches; each adds only what the earlier check can say about
    // the port.
    const QString seen =
        QStringLiteral("%1がPC側の受信ポートを開けませんでした。").arg(EspotaDisplayName());
    constexpr UploadCause kCause = UploadCause::HostPortInUse;
    // Without a fixed port there is no number to name or to free, and the next run listens on a
    // new one, so trying again is the whole remedy.
    if (e.hostPort == 0) {
        return {kCause, Cause(seen),
                RestartThen(QStringLiteral("もう一度書き込みを行ってください。"))};
    }
    const QString port = QStringLiteral("TCPポート%1").arg(e.hostPort);
    // A missing check counts as NotSet. Like each state other than InUse and Denied, that leads to
    // the last return, where the reasons are only called possible.
    const HostPortState probed = check ? check->hostPort : HostPortState::NotSet;
    if (probed == HostPortState::InUse) {
        return {kCause,
                Cause(seen + QStringLiteral("書き込み前の確認で、%1はほかのプログラムが使っていま"
                                            "した。")
                                 .arg(port)),
                Remedy(FreeHostPortStep(e.hostPort, e.settingsFile))};
    }
    // No other program holds a refused port, so there is nothing to close: the step is to choose
    // another number.
    if (probed == HostPortState::Denied) {
        return {
            kCause,
            Cause(seen + QStringLiteral("書き込み前の確認で、%1の使用がシステムに拒否されまし"
                                        "た（予約されている範囲の番号や、1024未満の番号など）。")
                             .arg(port)),
            Remedy(ChangeDeniedPortStep(e.settingsFile))};
    }
    // Both reasons stay open here. The step for a taken port serves either, since it offers
    // freeing the port or changing the key.
    return {kCause,
            Cause(seen + QStringLiteral("%1をほかのプログラムが使っているか、システムが使用を拒否し"
                                        "た可能性があります。")
                             .arg(port)),
            Remedy(FreeHostPortStep(e.hostPort, e.settingsFile))};
}

// No result came: what the run saw depends on how far the transfer came.
UploadDiagnosis NoVerdictDiagnosis(const UploadEvidence& e) {
    // CauseOf sends a timeout with StoppedMoving to ConnectionDropped, so past this test the
    // transfer is Started: the chunks went out or were still moving, and only the result is
    // missing.
    if (e.transfer == UploadTransfer::NotStarted) {
        return {UploadCause::NoVerdict,
                Cause(QStringLiteral("時間内にファームウェアの転送が始まりませんでした。")),
                RestartThen(JoinedAccessPoint(e))};
    }
    return {UploadCause::NoVerdict,
            Cause(QStringLiteral("時間内にI/Fボードから書き込み結果が届きませんでした。")),
            Remedy(QStringLiteral("リーダーのUSBケーブルを確認し、") + JoinedAccessPoint(e))};
}

// The board never connected back. The firewall is the usual reason: named
// when the check before the upload saw one, only suspected when no check
// read the firewall, and set aside when the check saw none.
UploadDiagnosis ConnectBackDiagnosis(const UploadEvidence& e,
                                     const std::optional<NetworkCheckReport>& check) {
    const QString seen = QStringLiteral(
                             "%1の待ち時間内に、I/FボードからPCへの接続がありませんで"
                             "した。")
                             .arg(EspotaDisplayName());
    constexpr UploadCause kCause = UploadCause::BoardCannotConnectBack;
    // This test must come before the one for a finding. A report that did not read the firewall
    // may simply have no finding, and would then reach the last return, which tells the technician
    // that none was found.
    if (!check || !check->WasRead(NetworkFactPiece::Firewall)) {
        return {kCause,
                Cause(seen +
                      QStringLiteral("PCのファイアウォールが接続を遮断している可能性があります。")),
                Remedy(FirewallAllowStep(e.hostPort, e.settingsFile))};
    }
    // The text joined after the summary begins with a full stop, so the summary must not end with
    // one. The finding's remedyLine is handed on unchanged, without Remedy around it, so it has to
    // be a complete line already.
    if (const NetworkFinding* firewall = check->FirewallFinding()) {
        return {kCause,
                Cause(seen + QStringLiteral("書き込み前の確認: ") + firewall->summary +
                      QStringLiteral("。このため接続が遮断された可能性があります。")),
                firewall->remedyLine};
    }
    // The firewall was read and nothing was found, so the remedy turns to the Wi-Fi connection
    // instead of firewall settings.
    return {kCause,
            Cause(seen +
                  QStringLiteral("書き込み前の確認では、接続を遮断するファイアウォールは見つかりま"
                                 "せんでした。I/Fボードが書き込みを始められなかったか、PCのWi-Fi"
                                 "がアクセスポイントから切れた可能性があります。")),
            RestartThen(JoinedAccessPoint(e))};
}

// The system's reason is given in its own words, as the system gave them
// (on Windows in the language of its messages).
UploadDiagnosis ImageNotSavedDiagnosis(const ImageSaveFailure& failure) {
    // The brackets belong to the reason: when it is empty they go too, and the sentence closes
    // without an empty pair.
    const QString reason =
        failure.reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(failure.reason);
    // Path and reason go into a single .arg call, which fills both places in one pass. With two
    // chained calls, a "%2" inside the path would be replaced by the reason.
    return {UploadCause::ImageNotSaved,
            Cause(QStringLiteral("書き込むファームウェアのファイル「%1」を保存できませんでした%2。")
                      .arg(QDir::toNativeSeparators(failure.path), reason)),
            Remedy(QStringLiteral("エクスプローラーでフォルダー「%1」が読み取り専用でないこと、同じ"
                                  "名前のファイルがないこと、ディスクの空き容量が足りていることを"
                                  "確認してから、もう一度書き込みを行ってください。")
                       .arg(QDir::toNativeSeparators(failure.folder)))};
}

// Every case returns, and there is no default, so a compiler that warns about unhandled
// enumerators points out a cause added without wording. The return after the switch covers a value
// outside the enum.
UploadDiagnosis Diagnosis(UploadCause cause, const UploadEvidence& e,
                          const std::optional<NetworkCheckReport>& check) {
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
        // Two signs lead here, an unanswered invitation and a host that was not found; the remedy
        // is the same for both.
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
            return RefusedDiagnosis(e);
        case UploadCause::BoardCannotConnectBack:
            return ConnectBackDiagnosis(e, check);
        case UploadCause::HostPortInUse:
            return ListenDiagnosis(e, check);
        // Reached by the words "Error Uploading" or by a timeout whose transfer had stopped
        // moving, so the line says only that communication broke off.
        case UploadCause::ConnectionDropped:
            return {cause, Cause(QStringLiteral("転送中にI/Fボードとの通信が途絶えました。")),
                    Remedy(QStringLiteral("PCをI/Fボードに近づけ、") + JoinedAccessPoint(e))};
        case UploadCause::NoResultAfterTransfer:
            return {cause,
                    Cause(QStringLiteral("転送は終わりましたが、I/Fボードから結果が届きませんでし"
                                         "た。")),
                    RestartThen(QStringLiteral("もう一度書き込みを行ってください。"))};
        // Comes from the uploader's "Error response from device" or from the board's own "BR"
        // verdict.
        case UploadCause::ImageRefused:
            return {cause,
                    Cause(QStringLiteral("I/Fボードがファームウェアを受け付けませんでした。")),
                    RestartThen(QStringLiteral("もう一度書き込みを行ってください。"))};
        case UploadCause::NoVerdict:
            return NoVerdictDiagnosis(e);
        // A silent tool error cannot tell a missing file from one that will not run, so the line
        // names both and shows the whole path for looking it up.
        case UploadCause::UploaderNotRunnable:
            return {
                cause,
                Cause(QStringLiteral("%1を起動できませんでした。ファイル「%2」がないか、実行でき"
                                     "ないファイルです。")
                          .arg(EspotaDisplayName(), QDir::toNativeSeparators(e.uploaderPath))),
                Remedy(ReselectUploader())};
        // Shows the chosen script by its own file name: a path of "tools/espota.py" reads
        // "espota.py". Either half of the remedy is enough, installing python3 or choosing another
        // uploader.
        case UploadCause::PythonMissing:
            return {cause,
                    Cause(QStringLiteral("%1はPythonのスクリプトですが、python3が見つかりませんで"
                                         "した。")
                              .arg(QFileInfo(e.uploaderPath).fileName())),
                    Remedy(QStringLiteral("python3をインストールするか、") + ReselectUploader())};
        // The dereference relies on CauseOf, which returns this cause only when imageNotSaved
        // holds a value. Calling Diagnosis with it on any other path would read an empty optional.
        case UploadCause::ImageNotSaved:
            return ImageNotSavedDiagnosis(*e.imageNotSaved);
    }
    return {};
}

}  // namespace

// A failed write can still come back as None with both lines empty, for instance a ToolError after
// unknown words from the uploader and no "BR" verdict.
UploadDiagnosis DiagnoseUpload(const UploadEvidence& e,
                               const std::optional<NetworkCheckReport>& check) {
    return Diagnosis(CauseOf(e), e, check);
}

// These names go into records, so renaming one makes new records differ from those already kept. A
// cause without an entry gets an empty name and cannot be told from None.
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
        case UploadCause::ImageNotSaved:
            return QStringLiteral("image-not-saved");
    }
    return {};
}

}  // namespace qvb
