// Thin faces of OpenSSL: X25519, Ed25519, AES-256-GCM, SHA-1/SHA-256.
// Keys are raw bytes (32 each); sizes are checked here, at the boundary.
#pragma once

#include "platform/errors.h"

#include <QByteArray>
#include <QString>

namespace vantrel::crypto {

struct KeyPair
{
    QByteArray privateKey;
    QByteArray publicKey;
};

// A failure of the cryptographic library (bad key, failed authentication).
class CryptoError : public VantrelError
{
public:
    using VantrelError::VantrelError;
};

KeyPair generateX25519();
QByteArray x25519PublicKey(const QByteArray &privateKey);
// The 32-byte shared secret; throws CryptoError for malformed keys.
QByteArray x25519SharedSecret(const QByteArray &privateKey, const QByteArray &peerPublicKey);

// Ed25519 with the 32-byte private key of RFC 8032.
KeyPair generateEd25519();
QByteArray ed25519PublicKey(const QByteArray &privateKey);
QByteArray ed25519Sign(const QByteArray &privateKey, QByteArrayView message);
// False for any malformed input; never throws.
bool ed25519Verify(const QByteArray &publicKey, QByteArrayView message,
                   const QByteArray &signature) noexcept;

struct Sealed
{
    QByteArray cipherText;
    QByteArray tag; // 16 bytes
};

// AES-256-GCM without associated data: 32-byte key, 12-byte nonce, 16-byte tag.
Sealed aesGcmSeal(const QByteArray &key, const QByteArray &nonce, QByteArrayView plain);
// Throws CryptoError when the tag does not verify.
QByteArray aesGcmOpen(const QByteArray &key, const QByteArray &nonce, QByteArrayView cipherText,
                      const QByteArray &tag);

QByteArray sha1(QByteArrayView bytes);
QByteArray sha256(QByteArrayView bytes);
// SHA-256 of a file, read in pieces; throws FileSystemError when it cannot be read.
QByteArray sha256File(const QString &path);

// Compares in time independent of where the inputs differ.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b) noexcept;

} // namespace vantrel::crypto
