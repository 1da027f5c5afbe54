#include "ota/upload_diagnosis.h"

#include <gtest/gtest.h>

#include <string>

#include "ota/write_texts.h"

namespace qvb {
namespace {

// Output of both uploader generations as the write collects it: reads of two
// bytes or more (the progress dots come one by one and are left out), split
// where a pipe may split them. Classic scheme: a nonce of 32 hex digits; newer
// scheme: 64, and a retry with the MD5 password hash when the first try fails.
const QStringList kInvitedClassicAuthOk{"Sending invitation to 192.168.4.1 ", "\nAuthenticating...",
                                        "OK\n", "Uploading"};
const QStringList kNewerRetryThenFail{
    "Sending invitation to 192.168.4.1 \nAuthenticating...",
    "19:02:11 [INFO]: Retrying authentication with the MD5 password hash\n",
    "FAIL\n19:02:11 [ERROR]: Authentication Failed\n"};

struct Row {
    const char* name;
    QStringList output;
    WriteResult result;
    bool uploaderRan;
    QString verdict;
    uint16_t hostPort;
    UploadCause cause;
    QString remedyHas;        // part of the remedy line
    QString causeHas = {};    // part of the cause line
    QString causeLacks = {};  // what the run did not see, so the line must not claim it
    UploaderInterpreter interpreter = UploaderInterpreter::NotNeeded;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

class DiagnoseUploadTest : public ::testing::TestWithParam<Row> {};

TEST_P(DiagnoseUploadTest, NamesTheCauseAndItsRemedy) {
    const Row& r = GetParam();
    const UploadDiagnosis d =
        DiagnoseUpload({.output = r.output,
                        .result = r.result,
                        .uploaderRan = r.uploaderRan,
                        .boardVerdict = r.verdict,
                        .hostPort = r.hostPort,
                        .accessPoint = "QVB-AP-0042",
                        .settingsFile = "/opt/qvb/QVBVerUPTool/qvb-updater.ini",
                        .uploaderPath = "/opt/qvb/espota.py",
                        .interpreter = r.interpreter});
    EXPECT_EQ(UploadCauseName(d.cause).toStdString(), UploadCauseName(r.cause).toStdString());
    if (r.cause == UploadCause::None) {
        EXPECT_TRUE(d.causeLine.isEmpty());
        EXPECT_TRUE(d.remedyLine.isEmpty());
        return;
    }
    EXPECT_TRUE(d.causeLine.startsWith(QStringLiteral("原因: "))) << d.causeLine.toStdString();
    EXPECT_TRUE(d.remedyLine.startsWith(QStringLiteral("対処: "))) << d.remedyLine.toStdString();
    EXPECT_TRUE(d.remedyLine.contains(r.remedyHas)) << d.remedyLine.toStdString();
    EXPECT_TRUE(d.causeLine.contains(r.causeHas)) << d.causeLine.toStdString();
    if (!r.causeLacks.isEmpty()) {
        EXPECT_FALSE(d.causeLine.contains(r.causeLacks)) << d.causeLine.toStdString();
    }
}

TEST(DiagnoseUploadTest, ConnectBackCauseNamesWhatTheNetworkCheckSaw) {
    const QStringList output = kInvitedClassicAuthOk.mid(0, 3)
                               << "19:01:52 [ERROR]: No response from device\n";
    const QString finding =
        "パブリック ネットワークで espota.exe の受信を許可するルールがありません";
    UploadEvidence evidence;
    evidence.output = output;
    evidence.result = WriteResult::Timeout;
    evidence.uploaderRan = true;
    const QString general = DiagnoseUpload(evidence).causeLine;
    EXPECT_EQ(DiagnoseUpload(evidence, finding).causeLine,
              general + "書き込み前の確認: " + finding + "。");
    // Another cause does not borrow the firewall's finding.
    evidence.output = {"19:01:30 [ERROR]: Listen Failed\n"};
    EXPECT_FALSE(DiagnoseUpload(evidence, finding).causeLine.contains(finding));
}

const QString kRetry = QStringLiteral("もう一度書き込み");

// clang-format off
INSTANTIATE_TEST_SUITE_P(Transcripts, DiagnoseUploadTest, ::testing::Values(
    // The PC was on the access point when the uploader started: the board
    // itself did not answer.
    Row{"NoAnswerToInvitations",
        {"Sending invitation to 192.168.4.1 ", "\n19:01:40 [ERROR]: No response from the ESP\n"},
        WriteResult::ToolError, true, {}, 0, UploadCause::InvitationUnanswered, "「QVB-AP-0042」",
        "応答しませんでした"},
    Row{"HostNotFound",
        {"Sending invitation to 192.168.4.1 failed\n", "19:01:40 [ERROR]: Host 192.168.4.1 Not Found\n"},
        WriteResult::ToolError, true, {}, 0, UploadCause::InvitationUnanswered, "再起動"},
    Row{"BoardQuietDuringAuthentication",
        {"Sending invitation to 192.168.4.1 \nAuthenticating...FAIL\n",
         "19:01:50 [ERROR]: No Answer to our Authentication\n"},
        WriteResult::ToolError, true, {}, 0, UploadCause::AuthenticationUnanswered, "「QVB-AP-0042」",
        "認証に応答しませんでした", "拒否"},
    Row{"ClassicPasswordRefused",
        {"Sending invitation to 192.168.4.1 \nAuthenticating...FAIL\n",
         "19:01:40 [ERROR]: Authentication Failed\n"},
        WriteResult::Timeout, true, {}, 0, UploadCause::AuthenticationFailed,
        "設定ファイル「qvb-updater.ini」（フォルダー「"},
    Row{"NewerPasswordRefusedAfterMd5Retry", kNewerRetryThenFail,
        WriteResult::Aborted, true, {}, 0, UploadCause::AuthenticationFailed, "OTAPassword"},
    // The adapter check failed on "ERROR": code 3, the words still tell.
    Row{"RefusedWithAToolError", kNewerRetryThenFail,
        WriteResult::ToolError, true, {}, 0, UploadCause::AuthenticationFailed, "OTAPassword"},
    // Nothing on the PC was examined: the firewall is only likely.
    Row{"BoardNeverConnectsBack",
        kInvitedClassicAuthOk.mid(0, 3) << "19:01:52 [ERROR]: No response from device\n",
        WriteResult::Timeout, true, {}, 0, UploadCause::BoardCannotConnectBack, "ファイアウォール",
        "ファイアウォールが接続を遮断している可能性があります"},
    Row{"FixedPortNamedInTheFirewallRemedy",
        kInvitedClassicAuthOk.mid(0, 3) << "19:01:52 [ERROR]: No resp" << "onse from device\n",
        WriteResult::Timeout, true, {}, 40123, UploadCause::BoardCannotConnectBack,
        "OtaHostPortで固定したTCPポート40123"},
    Row{"ListenFailed", {"19:01:30 [ERROR]: Listen Failed\n"},
        WriteResult::Timeout, true, {}, 40123, UploadCause::HostPortInUse, "のOtaHostPortを別の番号"},
    Row{"ListenFailedOnAPortTheUploaderChose", {"19:01:30 [ERROR]: Listen Failed\n"},
        WriteResult::ToolError, true, {}, 0, UploadCause::HostPortInUse, "再起動"},
    Row{"DroppedMidUpload", kInvitedClassicAuthOk + QStringList{"\n19:01:41 [ERROR]: Error Uploading\n"},
        WriteResult::ToolError, true, {}, 0, UploadCause::ConnectionDropped, "「QVB-AP-0042」"},
    Row{"ErrorResponseFromDevice",
        kInvitedClassicAuthOk + QStringList{"\n19:02:01 [ERROR]: Error response from device\n"},
        WriteResult::Aborted, true, "BR", 0, UploadCause::ImageRefused, kRetry},
    // The transfer ended and no result came: that is no refusal by the board.
    Row{"NoResult", kInvitedClassicAuthOk + QStringList{"\n19:02:01 [ERROR]: No Result!\n"},
        WriteResult::ToolError, true, {}, 0, UploadCause::NoResultAfterTransfer, "再起動",
        "結果が届きませんでした", "受け付けません"},
    Row{"BoardSaysBrAfterAQuietUpload", kInvitedClassicAuthOk,
        WriteResult::Aborted, true, "BR", 0, UploadCause::ImageRefused, kRetry},
    Row{"UploadedButNoVerdictInTime", kInvitedClassicAuthOk,
        WriteResult::Timeout, true, {}, 0, UploadCause::NoVerdict, "「QVB-AP-0042」"},
    // The board answered on the link throughout; it only never reported the PC.
    Row{"PcNeverJoinedTheAccessPoint", {}, WriteResult::Timeout, false, {}, 0,
        UploadCause::NoAccessPointReport, "SSID「QVB-AP-0042」に接続",
        "報告がI/Fボードからありませんでした", "応答しません"},
    Row{"FirmwareFileNotWritten", {}, WriteResult::Aborted, false, {}, 0, UploadCause::None, {}},
    Row{"UploaderDidNotStart", {}, WriteResult::ToolError, true, {}, 0,
        UploadCause::UploaderNotRunnable, "「設定」→「実行ファイル再設定」",
        "espota.py」がないか", "python3", UploaderInterpreter::Found},
    Row{"NoPythonForAScriptUploader", {}, WriteResult::ToolError, true, {}, 0,
        UploadCause::PythonMissing, "python3をインストール", "espota.pyはPythonのスクリプト",
        "ファイル「", UploaderInterpreter::Missing},
    // A later version check failed: nothing in the upload to point at.
    Row{"WrongVersionAfterAGoodUpload", kInvitedClassicAuthOk, WriteResult::Aborted, true, "OK", 0,
        UploadCause::None, {}},
    // Success never gets a cause, whatever the output held.
    Row{"Success", kInvitedClassicAuthOk + QStringList{"19:02:01 [ERROR]: No Result!\n"}, WriteResult::Ok,
        true, "OK", 0, UploadCause::None, {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace qvb
