/*
 * Builds and reads the space-separated packets of the OTA handshake, and computes the hashes that
 * answer a password challenge. Each Format function lays out the fields in the order its Parse
 * counterpart reads them, and a parser returns nothing rather than a half-filled value.
 * PasswordHash and ClientNonce supply what AuthResponse mixes with the board's nonce, so all three
 * must be given the same scheme. No state is kept between calls.
 */
#include "espota/ota_protocol.h"

#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>

namespace qvb::ota {
namespace {

constexpr int kMd5HexLength = 32;

QByteArray HexOf(const QByteArray& data, QCryptographicHash::Algorithm algorithm) {
    return QCryptographicHash::hash(data, algorithm).toHex();
}

bool IsNumber(const QByteArray& text) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

}  // namespace

std::optional<Invitation> ParseInvitation(const QByteArray& packet) {
    // Trimming removes the closing newline. The split keeps empty parts, so a doubled space makes
    // five parts and the packet is refused.
    const QList<QByteArray> parts = packet.trimmed().split(' ');
    if (parts.size() != 4 || !IsNumber(parts[0]) || !IsNumber(parts[1]) || !IsNumber(parts[2])) {
        return std::nullopt;
    }
    Invitation inv;
    inv.command = parts[0].toInt();
    const int port = parts[1].toInt();
    inv.size = parts[2].toLongLong();
    inv.md5 = parts[3];
    const bool known = inv.command == kCommandFlash || inv.command == kCommandSpiffs;
    if (!known || inv.md5.size() != kMd5HexLength || port <= 0 || port > 0xFFFF || inv.size <= 0) {
        return std::nullopt;
    }
    // The range check above leaves 1 to 65535, so the narrowing loses nothing.
    inv.pcPort = static_cast<uint16_t>(port);
    return inv;
}

QByteArray FormatInvitation(const Invitation& inv) {
    return QByteArray::number(inv.command) + ' ' + QByteArray::number(inv.pcPort) + ' ' +
           QByteArray::number(inv.size) + ' ' + inv.md5 + '\n';
}

std::optional<AuthAnswer> ParseAuthAnswer(const QByteArray& packet) {
    const QList<QByteArray> parts = packet.trimmed().split(' ');
    if (parts.size() != 3 || parts[0] != QByteArray::number(kCommandAuth)) {
        return std::nullopt;
    }
    return AuthAnswer{parts[1], parts[2]};
}

QByteArray FormatAuthAnswer(const AuthAnswer& a) {
    return QByteArray::number(kCommandAuth) + ' ' + a.cnonce + ' ' + a.response + '\n';
}

int NonceLength(AuthScheme scheme) {
    return scheme == AuthScheme::Classic ? 32 : 64;
}

// Only Newer uses SHA-256 here. NewerMd5Hash shares MD5 with Classic, yet in ClientNonce and
// AuthResponse it goes with Newer.
QByteArray PasswordHash(AuthScheme scheme, const QByteArray& password) {
    return HexOf(password, scheme == AuthScheme::Newer ? QCryptographicHash::Sha256
                                                       : QCryptographicHash::Md5);
}

QByteArray ClientNonce(AuthScheme scheme, const QByteArray& text) {
    return HexOf(
        text, scheme == AuthScheme::Classic ? QCryptographicHash::Md5 : QCryptographicHash::Sha256);
}

QByteArray AuthResponse(AuthScheme scheme, const QByteArray& passwordHash, const QByteArray& nonce,
                        const QByteArray& cnonce) {
    if (scheme == AuthScheme::Classic) {
        return HexOf(passwordHash + ':' + nonce + ':' + cnonce, QCryptographicHash::Md5);
    }
    const QByteArray key =
        Pbkdf2HmacSha256(passwordHash, nonce + ':' + cnonce, kPbkdf2Iterations, 32);
    // The 32 key bytes enter this last hash as 64 hex characters, not raw.
    return HexOf(key.toHex() + ':' + nonce + ':' + cnonce, QCryptographicHash::Sha256);
}

// RFC 8018 PBKDF2 with HMAC-SHA256 as the pseudo-random function.
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int length) {
    // The password stays in place as the HMAC key; reset() clears only the message, so one object
    // serves all rounds.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    // Each block adds 32 bytes, numbered from 1 as the RFC demands. A length of 32 takes one
    // block; 40 takes two, and the 64 bytes are cut to 40 at the end.
    for (uint32_t block = 1; key.size() < length; ++block) {
        QByteArray index(4, '\0');
        // The block number goes after the salt as four bytes, highest first.
        index[0] = static_cast<char>(block >> 24);
        index[1] = static_cast<char>(block >> 16);
        index[2] = static_cast<char>(block >> 8);
        index[3] = static_cast<char>(block);
        mac.reset();
        mac.addData(salt + index);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the HMAC over salt and index already was the first iteration: 10000
        // iterations mean 9999 passes here, each folded into t by XOR.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < t.size(); ++j) {
                t[j] = static_cast<char>(t[j] ^ u[j]);
            }
        }
        key += t;
    }
    return key.left(length);
}

}  // namespace qvb::ota
