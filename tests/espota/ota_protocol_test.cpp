/*
 * Pins down the hashes and packet texts of the OTA exchange between uploader and board.
 * Authentication is checked from the key derivation up to the full response, with fixed nonces so
 * that the results repeat. The invitation and the auth answer are formatted, compared with the
 * literal packet and parsed back, and malformed invitations must parse to nothing.
 */
#include "espota/ota_protocol.h"

#include <gtest/gtest.h>

namespace qvb::ota {
namespace {

// Expected values computed independently with Python's hashlib.
TEST(OtaAuth, Pbkdf2MatchesTheRfcVectors) {
    // One iteration gives the first HMAC alone, while 4096 also test the chaining of rounds. The
    // 40 bytes asked for last need a second hash block, of which 8 bytes are used: 32 + 8.
    EXPECT_EQ(Pbkdf2HmacSha256("password", "salt", 1, 32).toHex(),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(Pbkdf2HmacSha256("password", "salt", 4096, 32).toHex(),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // Longer than one block of the hash.
    EXPECT_EQ(Pbkdf2HmacSha256("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt",
                               4096, 40)
                  .toHex(),
              "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
}

struct AuthCase {
    const char* name;
    AuthScheme scheme;
    const char* response;
};
void PrintTo(const AuthCase& c, std::ostream* os) {
    *os << c.name;
}

class AuthResponses : public ::testing::TestWithParam<AuthCase> {};

TEST_P(AuthResponses, MatchReferenceValues) {
    const QByteArray nonce32 = "0123456789abcdef0123456789abcdef";
    const QByteArray cnonce32 = "fedcba9876543210fedcba9876543210";
    // Classic works with nonces of 32 characters; both newer schemes take 64, made here by
    // doubling the same text.
    const bool classic = GetParam().scheme == AuthScheme::Classic;
    const QByteArray nonce = classic ? nonce32 : nonce32 + nonce32;
    const QByteArray cnonce = classic ? cnonce32 : cnonce32 + cnonce32;
    const AuthScheme scheme = GetParam().scheme;
    EXPECT_EQ(AuthResponse(scheme, PasswordHash(scheme, "secret"), nonce, cnonce),
              GetParam().response);
}

// The two newer rows share the password and the nonces, so their responses differ through the
// scheme alone.
INSTANTIATE_TEST_SUITE_P(
    Schemes, AuthResponses,
    ::testing::Values(AuthCase{"classic", AuthScheme::Classic, "97a3111e1a27299c210fc49a94a97011"},
                      AuthCase{"newer", AuthScheme::Newer,
                               "d2668f789b5475226e580f51a22d57e03badad9bf055dc843c5ec78b4117adde"},
                      AuthCase{"newer_md5_hash", AuthScheme::NewerMd5Hash,
                               "b46282a337f0692f5cba9b4fafc987bd690237c534d1858db5f6ccab37072b92"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OtaAuth, NonceLengthsFollowTheScheme) {
    EXPECT_EQ(ClientNonce(AuthScheme::Classic, "x").size(), NonceLength(AuthScheme::Classic));
    EXPECT_EQ(ClientNonce(AuthScheme::Newer, "x").size(), NonceLength(AuthScheme::Newer));
    // The comparisons above would also hold if both sides were wrong together, so the lengths
    // themselves are fixed here.
    EXPECT_EQ(NonceLength(AuthScheme::Classic), 32);
    EXPECT_EQ(NonceLength(AuthScheme::NewerMd5Hash), 64);
}

TEST(OtaInvitation, RoundTrip) {
    const Invitation sent{kCommandFlash, 40001, 1616880, "00112233445566778899aabbccddeeff"};
    const QByteArray text = FormatInvitation(sent);
    // Comparing the text as well catches a format error that the parser mirrors and a round trip
    // would hide.
    EXPECT_EQ(text, "0 40001 1616880 00112233445566778899aabbccddeeff\n");
    const auto got = ParseInvitation(text);
    // Ends the test on an empty result, which must not be dereferenced below.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->command, sent.command);
    EXPECT_EQ(got->pcPort, sent.pcPort);
    EXPECT_EQ(got->size, sent.size);
    EXPECT_EQ(got->md5, sent.md5);
}

TEST(OtaInvitation, BoardIgnoresMalformedPackets) {
    // The last three packets lack the MD5, are empty, or have a port that is not a number.
    for (const char* packet :
         {"7 40001 100 00112233445566778899aabbccddeeff\n",  // unknown command
          "0 40001 100 00112233445566778899aabbccddeef\n",   // MD5 of 31 characters
          "0 70000 100 00112233445566778899aabbccddeeff\n",  // port out of range
          "0 40001 100\n", "", "0 x 100 00112233445566778899aabbccddeeff\n"}) {
        EXPECT_FALSE(ParseInvitation(packet)) << packet;
    }
    // The other fields are those of the first packet above, so that one fails for its command 7
    // alone.
    EXPECT_TRUE(ParseInvitation("100 40001 100 00112233445566778899aabbccddeeff\n"));
}

TEST(OtaInvitation, AuthAnswerRoundTrip) {
    const QByteArray text = FormatAuthAnswer({"abc", "def"});
    EXPECT_EQ(text, "200 abc def\n");
    const auto got = ParseAuthAnswer(text);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->cnonce, "abc");
    EXPECT_EQ(got->response, "def");
    // An invitation must not pass for an auth answer.
    EXPECT_FALSE(ParseAuthAnswer("0 40001 100 00112233445566778899aabbccddeeff\n"));
}

}  // namespace
}  // namespace qvb::ota
