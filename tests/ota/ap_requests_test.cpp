#include "ota/ap_requests.h"

#include <gtest/gtest.h>

#include "link/frame.h"
#include "tests/ota/lines_in_order.h"
#include "tests/support/board_fixture.h"

namespace qvb {
namespace {

using test::BoardFixture;
using test::ContainsInOrder;

sim::Scenario Silent() {
    sim::Scenario s;
    s.silent = true;
    return s;
}

// The board's side is scripted: every answer is injected by the test.
class ApRequestsTest : public ::testing::Test {
public:
    ApRequestsTest() : f(Silent()) { f.CreateEngine(); }

    // The next request is acknowledged with data, 5 ms later.
    void AckSoon(const QByteArray& data) {
        f.host.Schedule(5, [this, data] { f.port->Inject(link::BuildFrame(0, link::kAck, data)); });
    }

    BoardFixture f;
    ApRequests ap{f.ctx, f.board};
};

// --- ReadApInfo -------------------------------------------------------------

const QByteArray kEsp1Answer = QByteArray::fromHex(
                                   "0371"
                                   "0104A8C0"
                                   "38FF") +
                               "ESP1";

TEST_F(ApRequestsTest, ApInfoGivesAddressPortAndName) {
    AckSoon(kEsp1Answer);
    WiFiAp record;
    EXPECT_TRUE(ap.ReadApInfo(record, LogLine::Always));
    EXPECT_EQ(f.SentRequests(), QStringList{"03 71"});
    EXPECT_EQ(record.OTAAddr, 0xC0A80401u);  // 192.168.4.1, first octet most significant
    EXPECT_EQ(record.OTAPort, 65336);
    EXPECT_EQ(record.APName, "ESP1");
    EXPECT_EQ(f.logPane.Lines(), (QStringList{"IP  : 192.168.4.1", "Port: 65336", "AP  : ESP1"}));
}

TEST_F(ApRequestsTest, ApInfoLinesFollowTheCallersAlwaysFlag) {
    AckSoon(kEsp1Answer);
    WiFiAp record;
    EXPECT_TRUE(ap.ReadApInfo(record, LogLine::Diagnostic));
    EXPECT_TRUE(f.logPane.Lines().isEmpty());
    f.log.fDiagLog = 1;
    AckSoon(kEsp1Answer);
    EXPECT_TRUE(ap.ReadApInfo(record, LogLine::Diagnostic));
    EXPECT_EQ(f.logPane.Lines().size(), 3);
}

TEST_F(ApRequestsTest, ApInfoOfLengthEightHasAnEmptyName) {
    AckSoon(
        QByteArray::fromHex("0371"
                            "0104A8C0"
                            "38FF"));
    WiFiAp record;
    record.APName = "old";
    EXPECT_TRUE(ap.ReadApInfo(record, LogLine::Always));
    EXPECT_TRUE(record.APName.isEmpty());
    EXPECT_EQ(record.OTAPort, 65336);
    EXPECT_TRUE(f.logPane.Lines().contains("AP  : "));
}

struct RefusedApInfo {
    const char* label;
    std::function<void(ApRequestsTest&)> answer;
};

void PrintTo(const RefusedApInfo& c, std::ostream* os) {
    *os << c.label;
}

class ApInfoRefusedTest : public ApRequestsTest,
                          public ::testing::WithParamInterface<RefusedApInfo> {};

TEST_P(ApInfoRefusedTest, LogsNgAndLeavesTheRecord) {
    GetParam().answer(*this);
    WiFiAp record;
    record.APName = "old";
    record.OTAAddr = 0x0A000001;
    record.OTAPort = 1234;
    EXPECT_FALSE(ap.ReadApInfo(record, LogLine::Always));
    EXPECT_EQ(record.APName, "old");
    EXPECT_EQ(record.OTAAddr, 0x0A000001u);
    EXPECT_EQ(record.OTAPort, 1234);
    EXPECT_EQ(f.logPane.Lines().last(), "NG");
    EXPECT_FALSE(f.logPane.Lines().join('\n').contains("IP  : "));
}

INSTANTIATE_TEST_SUITE_P(Answers, ApInfoRefusedTest,
                         ::testing::Values(RefusedApInfo{"other_echo",
                                                         [](ApRequestsTest& t) {
                                                             t.AckSoon(
                                                                 QByteArray::fromHex("0372"
                                                                                     "0104A8C0"
                                                                                     "38FF") +
                                                                 "ESP1");
                                                         }},
                                           RefusedApInfo{"nack",
                                                         [](ApRequestsTest& t) {
                                                             t.f.host.Schedule(5, [&t] {
                                                                 t.f.port->Inject(link::BuildFrame(
                                                                     0, link::kNack, "\x44"));
                                                             });
                                                         }},
                                           RefusedApInfo{"silence", [](ApRequestsTest&) {}}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- ReadOtaEndpoint --------------------------------------------------------

struct EndpointCase {
    const char* label;
    QByteArray data;  // acknowledgement data, echo first
    bool accepted;
    uint16_t port;
    uint32_t address;
};

void PrintTo(const EndpointCase& c, std::ostream* os) {
    *os << c.label;
}

class OtaEndpointTest : public ApRequestsTest,
                        public ::testing::WithParamInterface<EndpointCase> {};

TEST_P(OtaEndpointTest, AcceptedOnlyWithLengthTenOrElevenAndTheJoinedFlag) {
    const EndpointCase& c = GetParam();
    AckSoon(c.data);
    uint16_t port = 7;
    uint32_t address = 9;
    EXPECT_EQ(ap.ReadOtaEndpoint(port, address), c.accepted);
    EXPECT_EQ(f.SentRequests(), QStringList{"00"});
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(address, c.address);
}

INSTANTIATE_TEST_SUITE_P(Answers, OtaEndpointTest,
                         ::testing::Values(
                             // Bytes [11]..[14] make the address from its lowest byte up.
                             EndpointCase{"len11",
                                          QByteArray::fromHex("00030001"
                                                              "00"
                                                              "A00C"
                                                              "C0A80401"),
                                          true, 3232, 0x0104A8C0},
                             // With LEN 10 the highest byte is the frame's ETX.
                             EndpointCase{"len10",
                                          QByteArray::fromHex("00030001"
                                                              "00"
                                                              "A00C"
                                                              "C0A804"),
                                          true, 3232, 0x0304A8C0},
                             EndpointCase{"len12",
                                          QByteArray::fromHex("00030001"
                                                              "00"
                                                              "A00C"
                                                              "C0A80401"
                                                              "00"),
                                          false, 7, 9},
                             EndpointCase{"not_joined",
                                          QByteArray::fromHex("00030000"
                                                              "00"
                                                              "A00C"
                                                              "C0A80401"),
                                          false, 7, 9},
                             EndpointCase{"len9",
                                          QByteArray::fromHex("00030001"
                                                              "00"
                                                              "A00C"
                                                              "C0A8"),
                                          false, 7, 9}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ApRequestsTest, OtaEndpointLinesAreDiagnostic) {
    AckSoon(
        QByteArray::fromHex("00030001"
                            "00"
                            "A00C"
                            "C0A80401"));
    uint16_t port = 0;
    uint32_t address = 0;
    EXPECT_TRUE(ap.ReadOtaEndpoint(port, address));
    EXPECT_TRUE(f.logPane.Lines().isEmpty());
    f.log.fDiagLog = 1;
    AckSoon(
        QByteArray::fromHex("00030001"
                            "00"
                            "A00C"
                            "C0A80401"));
    EXPECT_TRUE(ap.ReadOtaEndpoint(port, address));
    EXPECT_EQ(f.logPane.Lines(),
              (QStringList{"OTA Port        : 3232", "OTA IP Address  : 192.168.4.1"}));
}

// --- PrepareOta ----------------------------------------------------------

TEST_F(ApRequestsTest, PrepareRequestCarriesTheFlagOnlyWhenAsked) {
    f.log.fDiagLog = 1;
    AckSoon(QByteArray::fromHex("0B"));
    EXPECT_TRUE(ap.PrepareOta(ApRequests::kOtaPrepareMode, ApRequests::TrailingByte::Sent));
    EXPECT_FALSE(ap.PrepareOta(ApRequests::kOtaPrepareMode,
                               ApRequests::TrailingByte::Omitted));  // unanswered
    EXPECT_EQ(f.SentRequests(), (QStringList{"0B 02 01", "0B 02"}));
    EXPECT_EQ(f.logPane.Lines().count("OK"), 1);
}

TEST_F(ApRequestsTest, PrepareOtaReopensAClosedLinkAndStartsTheReceiveTick) {
    f.port->Close();
    f.host.StopReceiveTick();
    const int opens = f.port->OpenCount();
    const int starts = f.receiveTickStarts;
    AckSoon(QByteArray::fromHex("0B"));
    EXPECT_TRUE(ap.PrepareOta(ApRequests::kOtaPrepareMode, ApRequests::TrailingByte::Sent));
    EXPECT_EQ(f.port->OpenCount(), opens + 1);
    EXPECT_TRUE(f.port->IsOpen());
    EXPECT_EQ(f.receiveTickStarts, starts + 1);
    EXPECT_TRUE(f.host.ReceiveTickRunning());
    EXPECT_EQ(f.SentRequests(), QStringList{"0B 02 01"});
}

// A port that will not open again: the engine says so, and the request
// simply goes unanswered.
TEST_F(ApRequestsTest, PrepareRequestOverALinkThatWillNotReopenGetsNoAnswer) {
    f.port->Close();
    f.port->SetOpenFails(true);
    const uint64_t start = f.host.ElapsedMs();
    EXPECT_FALSE(ap.PrepareOta(ApRequests::kOtaPrepareMode, ApRequests::TrailingByte::Sent));
    EXPECT_EQ(f.host.ElapsedMs() - start, 2000u);
    EXPECT_TRUE(f.SentRequests().isEmpty());
    EXPECT_EQ(f.boxes.shown.size(), 1u);
}

TEST_F(ApRequestsTest, PrepareRequestLeavesAnOpenLinkAlone) {
    const int opens = f.port->OpenCount();
    const int starts = f.receiveTickStarts;
    AckSoon(QByteArray::fromHex("0B"));
    EXPECT_TRUE(ap.PrepareOta(ApRequests::kOtaPrepareMode, ApRequests::TrailingByte::Sent));
    EXPECT_EQ(f.port->OpenCount(), opens);
    EXPECT_EQ(f.receiveTickStarts, starts);
}

// Frame dumps follow the engine's debug switch; only the access-point
// request's dump takes the caller's always flag.
TEST_F(ApRequestsTest, FrameDumpsWhileTheEngineDebugSwitchIsOn) {
    const QString apInfo = "02 00 45 02 03 71 03 C0 0D ";
    const QString prepare = "02 00 45 03 0B 02 01 03 5B 0D ";
    const QString status = "02 00 45 01 00 03 4B 0D ";
    WiFiAp record;
    uint16_t port = 0;
    uint32_t address = 0;
    auto requestAll = [&] {
        f.logPane.Clear();
        ap.ReadApInfo(record, LogLine::Always);
        ap.PrepareOta(ApRequests::kOtaPrepareMode, ApRequests::TrailingByte::Sent);
        ap.ReadOtaEndpoint(port, address);
    };
    requestAll();
    EXPECT_FALSE(f.logPane.Lines().contains(apInfo));
    f.engine->fDebugLog = 1;
    requestAll();
    EXPECT_TRUE(f.logPane.Lines().contains(apInfo));
    EXPECT_FALSE(f.logPane.Lines().contains(prepare));
    f.log.fDiagLog = 1;
    requestAll();
    EXPECT_TRUE(ContainsInOrder(f.logPane.Lines(), {apInfo, "NG", prepare, status}));
}

// --- WaitApConnection -------------------------------------------------------

TEST_F(ApRequestsTest, SilentBoardGetsSevenRequestsInFifteenSeconds) {
    f.log.fDiagLog = 1;
    uint16_t port = 0;
    uint32_t address = 0;
    const uint64_t start = f.host.ElapsedMs();
    EXPECT_FALSE(ap.WaitApConnection(port, address, 15000, [] { return int64_t{0}; }));
    const QStringList sent = f.SentRequests();
    EXPECT_EQ(sent, QStringList(7, "00"));
    // Each request waits its 2000 ms; the pause between requests is 500 ms
    // and nothing more: the messages before it are only those pending.
    for (size_t i = 1; i < f.SentAt().size(); ++i) {
        EXPECT_EQ(f.SentAt()[i] - f.SentAt()[i - 1], 2500u) << i;
    }
    // The deadline is looked at after the seventh request has timed out.
    const uint64_t last = f.SentAt().back();
    EXPECT_GE(last - start, 15000u);
    EXPECT_EQ(f.host.ElapsedMs() - last, 2000u);
    EXPECT_FALSE(f.logPane.Lines().join('\n').contains("Connection: "));
}

TEST_F(ApRequestsTest, WaitDialogAndStatusBarNameTheStep) {
    const QString step = "------- Check WiFi AP Connection ----------";
    uint16_t port = 0;
    uint32_t address = 0;
    EXPECT_FALSE(ap.WaitApConnection(port, address, 100, [] { return int64_t{0}; }));
    const auto& r = f.waits.record;
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(r.alive, 0);
    EXPECT_EQ(r.caption, "しばらくお待ちください");
    EXPECT_EQ(r.stepText, step);
    EXPECT_FALSE(r.buttonVisible);
    EXPECT_FALSE(r.progressVisible);
    EXPECT_EQ(f.status, step);
    EXPECT_TRUE(r.calls.contains("show"));
    EXPECT_EQ(r.calls.mid(r.calls.size() - 2), (QStringList{"close", "destroy"}));
}

TEST_F(ApRequestsTest, JoinedAnswerEndsTheWaitWithTheConnectionTime) {
    const QByteArray notJoined = QByteArray::fromHex(
        "00030000"
        "00"
        "A00C"
        "C0A80401");
    const QByteArray joined = QByteArray::fromHex(
        "00030001"
        "00"
        "A00C"
        "C0A80401");
    AckSoon(notJoined);
    f.host.Schedule(1000, [this, joined] { AckSoon(joined); });
    uint16_t port = 0;
    uint32_t address = 0;
    EXPECT_TRUE(ap.WaitApConnection(port, address, 15000, [] { return int64_t{4321}; }));
    EXPECT_EQ(f.SentRequests(), (QStringList{"00", "00"}));
    EXPECT_EQ(port, 3232);
    EXPECT_TRUE(f.logPane.Lines().contains("Connection: 4321ms"));
    EXPECT_EQ(f.waits.record.alive, 0);
}

// The deadline is looked at between requests only: an answer that comes
// after it but within the request's own wait still counts.
TEST_F(ApRequestsTest, AnswerAfterTheDeadlineStillCounts) {
    f.host.Schedule(1500, [this] {
        f.port->Inject(link::BuildFrame(0, link::kAck,
                                        QByteArray::fromHex("00030001"
                                                            "00"
                                                            "A00C"
                                                            "C0A80401")));
    });
    uint16_t port = 0;
    uint32_t address = 0;
    EXPECT_TRUE(ap.WaitApConnection(port, address, 1000, [] { return int64_t{1500}; }));
    EXPECT_EQ(f.SentRequests(), QStringList{"00"});
    EXPECT_TRUE(f.logPane.Lines().contains("Connection: 1500ms"));
}

}  // namespace
}  // namespace qvb
