/*
 * Checks how command-line flags become a Scenario and how frames become trace lines. Each options
 * test hands a flag list to Parse, which runs a fresh QCommandLineParser and then
 * ScenarioFromOptions, starting from a default Scenario. A usable list yields a Scenario whose
 * fields are compared; a malformed one yields nullopt and an error text. The trace test needs no
 * scenario: it feeds raw bytes to TraceOutput and TraceRequest and compares the text.
 */
#include "sim/scenario_options.h"

#include <gtest/gtest.h>

#include "sim/frame_trace.h"

namespace qvb::sim {
namespace {

// Returns nullopt on two paths: when Qt rejects the flags themselves, where error stays untouched,
// and when ScenarioFromOptions refuses a value.
std::optional<Scenario> Parse(const QStringList& flags, QString* error = nullptr) {
    QCommandLineParser parser;
    AddScenarioOptions(parser);
    // parse() reports failure through its result, whereas process() would end the test program.
    // The parser takes the first list element as the program name, so one has to stand before the
    // flags.
    if (!parser.parse(QStringList{QStringLiteral("qvb-board-sim")} + flags)) {
        return std::nullopt;
    }
    QString ignored;
    return ScenarioFromOptions(parser, Scenario{}, error ? error : &ignored);
}

TEST(ScenarioOptions, FlagsSetTheirKnobs) {
    // clang-format off
    const auto s = Parse({"--nack", "90:44", "--nack", "0a:42", "--nack-param", "71:44",
                          "--silent-first", "3",
                          "--answer-delay", "25", "--set-mode-ack-after", "20000",
                          "--join-delay", "0", "--never-joined", "--result-br", "--no-connect-back",
                          "--version-after", "1050QVB99", "--garbage", "FF00",
                          "--bad-sum-on-answer", "4", "--drop-upload-at", "500000",
                          "--corrupt-upload-at", "10", "--ota-password", "pw",
                          "--auth", "newer-md5", "--ap-name", "AP1",
                          "--ap-address", "127.0.0.2", "--ota-port", "4000",
                          "--rom-version", "2050QVB00", "--model-name", "MX-RT02",
                          "--target-id", "BEEF", "--link-down", "request:7",
                          "--link-down-for", "1500", "--stall-upload-at", "4096"});
    // clang-format on
    ASSERT_TRUE(s);
    // Both halves of a pair are hex and lower case is accepted; a repeated flag adds an entry
    // instead of replacing the one before it.
    EXPECT_EQ(s->nackFor, (std::map<uint8_t, uint8_t>{{0x90, 0x44}, {0x0A, 0x42}}));
    EXPECT_EQ(s->nackForParam, (std::map<uint8_t, uint8_t>{{0x71, 0x44}}));
    // Counts and byte positions are decimal, unlike the codes above.
    EXPECT_EQ(s->silentFirstRequests, 3);
    EXPECT_EQ(s->answerDelayMs, 25u);
    EXPECT_EQ(s->setModeAckDelayMs, 20000u);
    EXPECT_EQ(s->joinDelayMs, 0u);
    EXPECT_TRUE(s->neverJoined);
    EXPECT_TRUE(s->resultBr);
    EXPECT_TRUE(s->noConnectBack);
    EXPECT_EQ(s->versionAfterUpdate, QByteArray("1050QVB99"));
    EXPECT_EQ(s->garbage, QByteArray::fromHex("FF00"));
    EXPECT_EQ(s->badSumOnAnswer, 4);
    EXPECT_EQ(s->dropUploadAtByte, 500000);
    EXPECT_EQ(s->corruptUploadAtByte, 10);
    EXPECT_EQ(s->otaPassword, "pw");
    EXPECT_EQ(s->authScheme, ota::AuthScheme::NewerMd5Hash);
    EXPECT_EQ(s->apName, "AP1");
    EXPECT_EQ(s->apAddress, 0x7F000002u);
    EXPECT_EQ(s->otaPort, 4000);
    EXPECT_EQ(s->romVersion, "2050QVB00");
    EXPECT_EQ(s->modelName, "MX-RT02");
    // The id is read as hex without a prefix.
    EXPECT_EQ(s->targetId, 0xBEEF);
    EXPECT_EQ(s->linkDownAt, LinkDownAt::Request);
    EXPECT_EQ(s->linkDownAtRequest, 7);
    EXPECT_EQ(s->linkDownForMs, 1500u);
    EXPECT_EQ(s->stallUploadAtByte, 4096);
    // Staying silent for the first 3 requests must not switch on the separate flag for full
    // silence.
    EXPECT_FALSE(s->silent);
}

TEST(ScenarioOptions, LinkDownMoments) {
    const std::pair<const char*, LinkDownAt> cases[] = {{"upload", LinkDownAt::Upload},
                                                        {"verdict", LinkDownAt::Verdict}};
    for (const auto& [text, moment] : cases) {
        const auto s = Parse({"--link-down", text});
        ASSERT_TRUE(s) << text;
        EXPECT_EQ(s->linkDownAt, moment) << text;
        EXPECT_FALSE(s->linkDownForMs) << "stays down unless told otherwise";
    }
    EXPECT_EQ(Parse({})->linkDownAt, LinkDownAt::Never);
}

// Off unless asked for; the switch alone takes the defaults, and any knob
// turns the model on with the others at their defaults.
TEST(ScenarioOptions, LinkModelKnobs) {
    EXPECT_FALSE(Parse({})->linkModel);
    const LinkKnobs defaults;
    const auto plain = Parse({"--link-model"});
    ASSERT_TRUE(plain && plain->linkModel);
    EXPECT_EQ(plain->linkModel->rttUs, defaults.rttUs);
    EXPECT_EQ(plain->linkModel->flashRateKbps, defaults.flashRateKbps);
    const auto rtt = Parse({"--link-rtt-ms", "30"});
    ASSERT_TRUE(rtt && rtt->linkModel);
    // The flag counts milliseconds and the knob microseconds, so 30 becomes 30'000.
    EXPECT_EQ(rtt->linkModel->rttUs, 30'000);
    EXPECT_EQ(rtt->linkModel->windowBytes, defaults.windowBytes);
    // No --link-model here: the knobs alone turn the model on. A round trip of 0 is a valid value
    // and must not be taken for an absent flag.
    const auto all = Parse({"--link-rate-kbps", "5000", "--flash-rate-kbps", "800", "--link-window",
                            "2872", "--link-rtt-ms", "0"});
    ASSERT_TRUE(all && all->linkModel);
    EXPECT_EQ(all->linkModel->linkRateKbps, 5000);
    EXPECT_EQ(all->linkModel->flashRateKbps, 800);
    EXPECT_EQ(all->linkModel->windowBytes, 2872);
    EXPECT_EQ(all->linkModel->rttUs, 0);
}

TEST(ScenarioOptions, MalformedValuesAreRefused) {
    for (const QStringList& flags :
         {QStringList{"--nack", "90"}, QStringList{"--nack", "100:1"},
          QStringList{"--nack-param", "71"}, QStringList{"--answer-delay", "-1"},
          QStringList{"--ota-port", "70000"}, QStringList{"--auth", "sha1"},
          QStringList{"--ap-address", "192.168.4.1"}, QStringList{"--ap-address", "127.0.0"},
          QStringList{"--bad-sum-on-answer", "0"}, QStringList{"--target-id", "12345"},
          QStringList{"--link-down", "request:0"}, QStringList{"--link-down", "request:x"},
          QStringList{"--link-down", "later"}, QStringList{"--link-down-for", "-5"},
          QStringList{"--link-rtt-ms", "-1"}, QStringList{"--link-rate-kbps", "0"},
          QStringList{"--flash-rate-kbps", "fast"}, QStringList{"--link-window", "100"}}) {
        QString error;
        EXPECT_FALSE(Parse(flags, &error)) << flags.join(' ').toStdString();
        // An empty text would mean that Qt's parser stopped at the flags and the value was never
        // examined.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(FrameTrace, NoiseNackAndResultLines) {
    const QByteArray noise = QByteArray::fromHex("FF00");
    // Bytes in front of the frame get a line of their own, and the frame behind them is still
    // recognised. Its sum covers everything before it: 02 + 00 + 31 + 01 + 42 + 03 = 79.
    EXPECT_EQ(TraceOutput(noise + QByteArray::fromHex("020031014203790D")),
              (QStringList{"TX -- noise FF 00", "TX 42 nack 02 00 31 01 42 03 79 0D"}));
    // The two payload bytes 42 52 are ASCII "BR", which the trace shows as text.
    EXPECT_EQ(TraceOutput(QByteArray::fromHex("02004402425203DF0D")),
              QStringList{"TX 44 result \"BR\" 02 00 44 02 42 52 03 DF 0D"});
    // The bytes before the sum add up to DB (02 + 00 + 45 + 01 + 90 + 03), so the DC sent here is
    // one too high.
    EXPECT_EQ(TraceRequest(QByteArray::fromHex("020045019003DC0D"), false),
              "RX 90 bad-sum 02 00 45 01 90 03 DC 0D");
}

}  // namespace
}  // namespace qvb::sim
