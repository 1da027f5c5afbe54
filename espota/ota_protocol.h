#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The texts the uploader and the board exchange over UDP, and the
// challenge-response of the OTA password. Shared by the board's receiver and
// our uploader so both sides compute the same thing one way.
namespace qvb::ota {

// Classic boards send a 32-character nonce and expect MD5 answers; newer ones
// send 64 characters and expect the PBKDF2/SHA-256 answer, built from either a
// SHA-256 or an MD5 hash of the password (how the board stored it).
enum class AuthScheme { Classic, Newer, NewerMd5Hash };

inline constexpr int kCommandFlash = 0;
inline constexpr int kCommandSpiffs = 100;
inline constexpr int kCommandAuth = 200;
inline constexpr int kPbkdf2Iterations = 10000;

struct Invitation {
    int command = kCommandFlash;
    uint16_t pcPort = 0;
    int64_t size = 0;
    QByteArray md5;  // 32 lower-case hex characters
};

// "<cmd> <pcPort> <size> <md5>\n"; nothing for an unknown command or an MD5
// that is not 32 characters (the board ignores such packets).
std::optional<Invitation> ParseInvitation(const QByteArray& packet);
QByteArray FormatInvitation(const Invitation& invitation);

struct AuthAnswer {
    QByteArray cnonce;
    QByteArray response;
};
// "200 <cnonce> <response>\n"
std::optional<AuthAnswer> ParseAuthAnswer(const QByteArray& packet);
QByteArray FormatAuthAnswer(const AuthAnswer& answer);

int NonceLength(AuthScheme scheme);
// Hash of the password as the scheme uses it, lower-case hex.
QByteArray PasswordHash(AuthScheme scheme, const QByteArray& password);
// The client nonce over the given text, lower-case hex of the scheme's hash.
QByteArray ClientNonce(AuthScheme scheme, const QByteArray& text);
QByteArray AuthResponse(AuthScheme scheme, const QByteArray& passwordHash, const QByteArray& nonce,
                        const QByteArray& cnonce);

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int length);

}  // namespace qvb::ota
