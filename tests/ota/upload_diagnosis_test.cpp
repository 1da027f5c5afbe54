#include "ota/upload_diagnosis.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ota/espota_selection.h"
#include "ota/remedy_steps.h"
#include "ota/write_texts.h"

namespace qvb {
namespace {

// Output of both uploader generations as the write collects it: reads of two
// bytes or more (single-byte reads, such as lone progress dots, are left
// out), split where a pipe may split them. Classic scheme: a nonce of 32 hex digits; newer
// scheme: 64, and a retry with the MD5 password hash when the first try fails.
const QString kSettingsFile = QStringLiteral("/opt/qvb/QVBVerUPTool/qvb-updater.ini");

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
    UploadTransfer transfer = UploadTransfer::Started;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

class DiagnoseUploadTest : public ::testing::TestWithParam<Row> {};

TEST_P(DiagnoseUploadTest, NamesTheCauseAndItsRemedy) {
    const Row& r = GetParam();
    const UploadDiagnosis d = DiagnoseUpload({.output = r.output,
                                              .result = r.result,
                                              .uploaderRan = r.uploaderRan,
                                              .boardVerdict = r.verdict,
                                              .transfer = r.transfer,
                                              .hostPort = r.hostPort,
                                              .accessPoint = "QVB-AP-0042",
                                              .settingsFile = kSettingsFile,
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

UploadEvidence FailedRun(const QStringList& output, WriteResult result) {
    UploadEvidence evidence;
    evidence.output = output;
    evidence.result = result;
    evidence.uploaderRan = true;
    evidence.accessPoint = "QVB-AP-0042";
    evidence.settingsFile = kSettingsFile;
    return evidence;
}

// The report of a check that saw the given facts on a PC whose Wi-Fi is on
// the board's network.
NetworkCheckReport CheckThatSaw(const std::function<void(FirewallFacts&)>& firewall) {
    NetworkFacts facts;
    facts.adaptersRead = true;
    facts.adapters = {{"Wi-Fi", AdapterKind::Wifi, 12, {{0xC0A80402, 24}}}};
    facts.routeAdapter = "Wi-Fi";
    firewall(facts.firewall);
    return CheckNetwork({0xC0A80401, 0, EspotaDisplayName(), "QVB-AP-0042", kSettingsFile}, facts);
}

TEST(DiagnoseUploadTest, ConnectBackCauseFollowsWhatTheNetworkCheckSaw) {
    const QString seen = "原因: " + EspotaDisplayName() +
                         "の待ち時間内に、I/FボードからPCへの接続がありませんでした。";
    const NetworkCheckReport nothingSeen = CheckThatSaw([](FirewallFacts&) {});
    const NetworkCheckReport ufwSeen = CheckThatSaw([](FirewallFacts& f) { f.running = {"ufw"}; });
    const NetworkCheckReport ruleMissing = CheckThatSaw([](FirewallFacts& f) {
        f.category = NetworkCategory::Public;
        f.enabled = Known::Yes;
        f.allowRule = Known::No;
    });
    ASSERT_EQ(nothingSeen.LogBlock().back(), "OK: Network Check");
    const struct {
        const char* name;
        std::optional<NetworkCheckReport> check;
        QString cause;
        QString remedy;
    } cases[] = {
        {"NoCheckMade", std::nullopt,
         seen + "PCのファイアウォールが接続を遮断している可能性があります。",
         "対処: " + FirewallAllowStep(0, kSettingsFile)},
        {"CheckSawNoFirewall", nothingSeen,
         seen + "書き込み前の確認では、接続を遮断するファイアウォールは見つかりませんでした。"
                "I/Fボードが書き込みを始められなかったか、PCのWi-Fiがアクセスポイントから切れた"
                "可能性があります。",
         "対処: 接続製品とソフトを再起動し、PCのWi-Fiが書き込み開始時に表示したSSID"
         "「QVB-AP-0042」に接続されていることを確認してから、もう一度書き込みを行ってください。"},
        {"CheckSawUfw", ufwSeen,
         seen + "書き込み前の確認: ファイアウォール（ufw）が動作しています。このため接続が遮断され"
                "た可能性があります。",
         ufwSeen.findings.front().remedyLine},
        {"CheckSawNoAllowRule", ruleMissing,
         seen + "書き込み前の確認: 「パブリック ネットワーク」で" + EspotaDisplayName() +
             "の受信を許可する規則がありません。このため接続が遮断された可能性があります。",
         ruleMissing.findings.front().remedyLine},
    };
    UploadEvidence evidence =
        FailedRun(kInvitedClassicAuthOk.mid(0, 3) << "19:01:52 [ERROR]: No response from device\n",
                  WriteResult::Timeout);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UploadDiagnosis d = DiagnoseUpload(evidence, c.check);
        EXPECT_EQ(d.causeLine, c.cause);
        EXPECT_EQ(d.remedyLine, c.remedy);
    }
    // Another cause does not borrow the firewall's finding.
    evidence.output = {"19:01:30 [ERROR]: Listen Failed\n"};
    EXPECT_FALSE(DiagnoseUpload(evidence, ufwSeen).causeLine.contains("ufw"));
}

// A refusal is also what an uploader that knows only the older scheme gets:
// both are named, and the key is added by hand, as it is never written.
TEST(DiagnoseUploadTest, RefusedPasswordNamesBothPossibleCausesAndTheLineToAdd) {
    const UploadDiagnosis d = DiagnoseUpload(FailedRun(kNewerRetryThenFail, WriteResult::Timeout));
    const QString uploader = EspotaDisplayName();
    EXPECT_EQ(d.causeLine,
              "原因: I/Fボードが認証を拒否しました。ツールのOTAパスワードがI/Fボードの"
              "ファームウェアと一致しないか、" +
                  uploader + "が古く、I/Fボードの認証方式に対応していない可能性があります。");
    EXPECT_EQ(
        d.remedyLine,
        "対処: " + SettingsFileText(kSettingsFile) +
            "をメモ帳などで開き、「[Option]」の行の下に「OTAPassword=パスワード」の1行（パス"
            "ワードはI/Fボードのファームウェアのもの）を加えて、ソフトを再起動してください。" +
            uploader + "が古い場合は、メニューの「設定」→「実行ファイル再設定」で新しい" +
            uploader + "を選び直してください。");
    EXPECT_TRUE(d.remedyLine.contains("（フォルダー「")) << d.remedyLine.toStdString();
}

// "In use" only where the check saw it in use; a refusal by the system is
// said as such; the remedy says when an edited key takes effect.
TEST(DiagnoseUploadTest, ListenFailureSaysWhatWasSeenOfThePort) {
    const QString seen = "原因: " + EspotaDisplayName() + "がPC側の受信ポートを開けませんでした。";
    const QString nextStart = TakesEffectAtNextStart();
    const struct {
        const char* name;
        uint16_t hostPort;
        std::optional<HostPortState> probed;  // none: no check was made
        QString cause;
        QString remedyHas;
        QString remedyLacks;
    } cases[] = {
        {"NoCheck",
         40123,
         std::nullopt,
         seen + "TCPポート40123をほかのプログラムが使っているか、システムが使用を拒否した可能性が"
                "あります。",
         nextStart,
         {}},
        {"CheckSawItFree",
         40123,
         HostPortState::Free,
         seen + "TCPポート40123をほかのプログラムが使っているか、システムが使用を拒否した可能性が"
                "あります。",
         nextStart,
         {}},
        {"CheckSawItInUse",
         40123,
         HostPortState::InUse,
         seen + "書き込み前の確認で、TCPポート40123はほかのプログラムが使っていました。",
         "TCPポート40123を使っているプログラムを終了するか",
         {}},
        {"CheckSawItDenied", 80, HostPortState::Denied,
         seen + "書き込み前の確認で、TCPポート80の使用がシステムに拒否されました（予約されてい"
                "る範囲の番号や、1024未満の番号など）。",
         "1024以上", "使っているプログラムを終了"},
        {"PortTheUploaderChose", 0, std::nullopt, seen, "再起動", "OtaHostPort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UploadEvidence evidence =
            FailedRun({"19:01:30 [ERROR]: Listen Failed\n"}, WriteResult::ToolError);
        evidence.hostPort = c.hostPort;
        std::optional<NetworkCheckReport> check;
        if (c.probed) {
            check.emplace();
            check->hostPort = *c.probed;
        }
        const UploadDiagnosis d = DiagnoseUpload(evidence, check);
        EXPECT_EQ(d.cause, UploadCause::HostPortInUse);
        EXPECT_EQ(d.causeLine, c.cause);
        EXPECT_TRUE(d.remedyLine.contains(c.remedyHas)) << d.remedyLine.toStdString();
        if (c.hostPort != 0) {
            EXPECT_TRUE(d.remedyLine.endsWith(nextStart)) << d.remedyLine.toStdString();
        }
        if (!c.remedyLacks.isEmpty()) {
            EXPECT_FALSE(d.remedyLine.contains(c.remedyLacks)) << d.remedyLine.toStdString();
        }
    }
}

// With no verdict in time, what the run saw depends on how far the image
// went: not begun, stopped moving midway, or sent as far as the uploader went.
// An image that could not be saved stops the write before the uploader,
// where an aborted write otherwise has no cause: the line names the file or
// folder and the system's reason when it gave one, the remedy the folder.
TEST(DiagnoseUploadTest, ImageNotSavedNamesWhatCouldNotBeWrittenAndWhy) {
    const QString folder = "/opt/qvb/QVBVerUPTool";
    const QString file = folder + "/UOf-x1y2z3/UOf.bin";
    const QString causeStart = "原因: 書き込むファームウェアのファイル「" +
                               QDir::toNativeSeparators(file) + "」を保存できませんでした";
    struct Case {
        const char* name;
        QString reason;
        QString causeEnd;
    };
    const Case cases[] = {
        {"WithReason", "No space left on device", "（No space left on device）。"},
        {"WithoutReason", "", "。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadEvidence evidence = FailedRun({}, WriteResult::Aborted);
        evidence.uploaderRan = false;
        evidence.imageNotSaved = ImageSaveFailure{file, folder, c.reason};
        const UploadDiagnosis d = DiagnoseUpload(evidence);
        EXPECT_EQ(UploadCauseName(d.cause), "image-not-saved");
        EXPECT_EQ(d.causeLine, causeStart + c.causeEnd);
        EXPECT_TRUE(d.remedyLine.startsWith("対処: エクスプローラーでフォルダー「" +
                                            QDir::toNativeSeparators(folder) +
                                            "」が読み取り専用でないこと"))
            << d.remedyLine.toStdString();
    }
}

TEST(DiagnoseUploadTest, NoVerdictSaysHowFarTheTransferCame) {
    const struct {
        const char* name;
        UploadTransfer transfer;
        UploadCause cause;
        QString causeLine;
    } cases[] = {
        {"NotStarted", UploadTransfer::NotStarted, UploadCause::NoVerdict,
         "原因: 時間内にファームウェアの転送が始まりませんでした。"},
        {"StoppedMoving", UploadTransfer::StoppedMoving, UploadCause::ConnectionDropped,
         "原因: 転送中にI/Fボードとの通信が途絶えました。"},
        {"Sent", UploadTransfer::Started, UploadCause::NoVerdict,
         "原因: 時間内にI/Fボードから書き込み結果が届きませんでした。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UploadEvidence evidence = FailedRun(kInvitedClassicAuthOk.mid(0, 3), WriteResult::Timeout);
        evidence.transfer = c.transfer;
        const UploadDiagnosis d = DiagnoseUpload(evidence);
        EXPECT_EQ(d.cause, c.cause);
        EXPECT_EQ(d.causeLine, c.causeLine);
        EXPECT_FALSE(d.causeLine.contains("接続が切れ"));
        EXPECT_TRUE(d.remedyLine.contains("「QVB-AP-0042」")) << d.remedyLine.toStdString();
    }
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
        "設定ファイル「qvb-updater.ini」（フォルダー「", "可能性があります"},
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
        FirewallAllowStep(40123, kSettingsFile)},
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
