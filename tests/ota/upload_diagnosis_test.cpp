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
    int code;
    bool uploaderRan;
    QString verdict;
    uint16_t hostPort;
    UploadCause cause;
    QString remedyHas;  // part of the remedy line
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

class DiagnoseUploadTest : public ::testing::TestWithParam<Row> {};

TEST_P(DiagnoseUploadTest, NamesTheCauseAndItsRemedy) {
    const Row& r = GetParam();
    const UploadDiagnosis d =
        DiagnoseUpload({r.output, r.code, r.uploaderRan, r.verdict, r.hostPort});
    EXPECT_EQ(UploadCauseName(d.cause).toStdString(), UploadCauseName(r.cause).toStdString());
    if (r.cause == UploadCause::None) {
        EXPECT_TRUE(d.causeLine.isEmpty());
        EXPECT_TRUE(d.remedyLine.isEmpty());
        return;
    }
    EXPECT_TRUE(d.causeLine.startsWith(QStringLiteral("原因: "))) << d.causeLine.toStdString();
    EXPECT_TRUE(d.remedyLine.startsWith(QStringLiteral("対処: "))) << d.remedyLine.toStdString();
    EXPECT_TRUE(d.remedyLine.contains(r.remedyHas)) << d.remedyLine.toStdString();
}

TEST(DiagnoseUploadTest, ConnectBackCauseNamesWhatTheNetworkCheckSaw) {
    const QStringList output = kInvitedClassicAuthOk.mid(0, 3)
                               << "19:01:52 [ERROR]: No response from device\n";
    const QString finding =
        "パブリック ネットワークで espota.exe の受信を許可するルールがありません";
    UploadEvidence evidence{output, kWriteResultTimeout, true, {}, 0};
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
    Row{"NoAnswerToInvitations",
        {"Sending invitation to 192.168.4.1 ", "\n19:01:40 [ERROR]: No response from the ESP\n"},
        kWriteResultTimeout, true, {}, 0, UploadCause::NotOnAccessPoint, "アクセスポイント"},
    Row{"HostNotFound",
        {"Sending invitation to 192.168.4.1 failed\n", "19:01:40 [ERROR]: Host 192.168.4.1 Not Found\n"},
        kWriteResultTimeout, true, {}, 0, UploadCause::NotOnAccessPoint, "アクセスポイント"},
    Row{"BoardQuietDuringAuthentication",
        {"Sending invitation to 192.168.4.1 \nAuthenticating...FAIL\n",
         "19:01:50 [ERROR]: No Answer to our Authentication\n"},
        kWriteResultTimeout, true, {}, 0, UploadCause::NotOnAccessPoint, "アクセスポイント"},
    Row{"ClassicPasswordRefused",
        {"Sending invitation to 192.168.4.1 \nAuthenticating...FAIL\n",
         "19:01:40 [ERROR]: Authentication Failed\n"},
        kWriteResultTimeout, true, {}, 0, UploadCause::AuthenticationFailed, "OTAPassword"},
    Row{"NewerPasswordRefusedAfterMd5Retry", kNewerRetryThenFail,
        kWriteResultAborted, true, {}, 0, UploadCause::AuthenticationFailed, "OTAPassword"},
    // The adapter check failed on "ERROR": code 3, the words still tell.
    Row{"RefusedWithAToolError", kNewerRetryThenFail,
        kWriteResultToolError, true, {}, 0, UploadCause::AuthenticationFailed, "OTAPassword"},
    Row{"BoardNeverConnectsBack",
        kInvitedClassicAuthOk.mid(0, 3) << "19:01:52 [ERROR]: No response from device\n",
        kWriteResultTimeout, true, {}, 0, UploadCause::BoardCannotConnectBack, "ファイアウォール"},
    Row{"FixedPortNamedInTheFirewallRemedy",
        kInvitedClassicAuthOk.mid(0, 3) << "19:01:52 [ERROR]: No resp" << "onse from device\n",
        kWriteResultTimeout, true, {}, 40123, UploadCause::BoardCannotConnectBack, "TCPポート40123"},
    Row{"ListenFailed", {"19:01:30 [ERROR]: Listen Failed\n"},
        kWriteResultTimeout, true, {}, 40123, UploadCause::HostPortInUse, "40123"},
    Row{"DroppedMidUpload", kInvitedClassicAuthOk + QStringList{"\n19:01:41 [ERROR]: Error Uploading\n"},
        kWriteResultToolError, true, {}, 0, UploadCause::ConnectionDropped, "Wi-Fi"},
    Row{"ErrorResponseFromDevice",
        kInvitedClassicAuthOk + QStringList{"\n19:02:01 [ERROR]: Error response from device\n"},
        kWriteResultAborted, true, "BR", 0, UploadCause::ImageRefused, kRetry},
    Row{"NoResult", kInvitedClassicAuthOk + QStringList{"\n19:02:01 [ERROR]: No Result!\n"},
        kWriteResultTimeout, true, {}, 0, UploadCause::ImageRefused, kRetry},
    Row{"BoardSaysBrAfterAQuietUpload", kInvitedClassicAuthOk,
        kWriteResultAborted, true, "BR", 0, UploadCause::ImageRefused, kRetry},
    Row{"UploadedButNoVerdictInTime", kInvitedClassicAuthOk,
        kWriteResultTimeout, true, {}, 0, UploadCause::NoVerdict, kRetry},
    Row{"PcNeverJoinedTheAccessPoint", {}, kWriteResultTimeout, false, {}, 0,
        UploadCause::NotOnAccessPoint, "アクセスポイント"},
    Row{"FirmwareFileNotWritten", {}, kWriteResultAborted, false, {}, 0, UploadCause::None, {}},
    Row{"UploaderDidNotStart", {}, kWriteResultToolError, true, {}, 0,
        UploadCause::UploaderNotStarted, "実行ファイル再設定"},
    // A later version check failed: nothing in the upload to point at.
    Row{"WrongVersionAfterAGoodUpload", kInvitedClassicAuthOk, kWriteResultAborted, true, "OK", 0,
        UploadCause::None, {}},
    // Success never gets a cause, whatever the output held.
    Row{"Success", kInvitedClassicAuthOk + QStringList{"19:02:01 [ERROR]: No Result!\n"}, kWriteResultOk,
        true, "OK", 0, UploadCause::None, {}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace qvb
