/*
 * Turns raw byte arrays into OpenSSL calls for key agreement, signatures, authenticated encryption
 * and digests, and hands the results back as byte arrays. X25519 and Ed25519 share the internal
 * key helpers, which take the OpenSSL key type as their first argument. Nothing is kept between
 * calls, so a caller passes the key bytes in every time. Failed OpenSSL steps throw CryptoError,
 * while signature verification and the constant-time comparison answer false instead, and trouble
 * with a file is reported as FileSystemError.
 */
#include "platform/crypto.h"

#include "platform/file_system.h"
#include "platform/openssl_handles.h"

#include <QCryptographicHash>
#include <QFile>
#include <openssl/crypto.h>

namespace vantrel::crypto {

namespace {

// `what` opens the sentence, so requireSize(nonce, 12, "A nonce") reports "A nonce must be 12
// bytes." It has to run before the value reaches OpenSSL wherever the call below passes a fixed
// length, because OpenSSL would then read that many bytes whatever the array holds.
void requireSize(const QByteArray &value, qsizetype size, const char *what)
{
    if (value.size() != size) {
        throw CryptoError(
            QStringLiteral("%1 must be %2 bytes.").arg(QLatin1String(what)).arg(size));
    }
}

// Works for key types whose raw private and public halves are 32 bytes each, as with X25519 and
// Ed25519; another size ends in the exception.
KeyPair generate(int type)
{
    PkeyCtx ctx(EVP_PKEY_CTX_new_id(type, nullptr));
    EVP_PKEY *raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw CryptoError(QStringLiteral("Key generation failed."));
    // Takes over the generated key before anything below can throw.
    Pkey key(raw);
    KeyPair pair{QByteArray(32, Qt::Uninitialized), QByteArray(32, Qt::Uninitialized)};
    // In and out values: OpenSSL reads them as the room in the buffer and writes back the bytes
    // used, which is why they are compared with 32 afterwards.
    size_t privateLength = 32;
    size_t publicLength = 32;
    if (EVP_PKEY_get_raw_private_key(key.get(),
                                     reinterpret_cast<unsigned char *>(pair.privateKey.data()),
                                     &privateLength) != 1 ||
        EVP_PKEY_get_raw_public_key(key.get(),
                                    reinterpret_cast<unsigned char *>(pair.publicKey.data()),
                                    &publicLength) != 1 ||
        privateLength != 32 || publicLength != 32) {
        throw CryptoError(QStringLiteral("Key generation failed."));
    }
    return pair;
}

// Imports the raw bytes as a private key; OpenSSL computes the matching public half itself, which
// is what publicKeyFor reads back.
Pkey privateKeyOf(int type, const QByteArray &privateKey)
{
    requireSize(privateKey, 32, "A private key");
    Pkey key(EVP_PKEY_new_raw_private_key(type, nullptr, bytes(privateKey), 32));
    if (!key)
        throw CryptoError(QStringLiteral("The private key is not usable."));
    return key;
}

Pkey publicKeyOf(int type, const QByteArray &publicKey)
{
    requireSize(publicKey, 32, "A public key");
    Pkey key(EVP_PKEY_new_raw_public_key(type, nullptr, bytes(publicKey), 32));
    if (!key)
        throw CryptoError(QStringLiteral("The public key is not usable."));
    return key;
}

// Recovers the public half from the private one, so a caller needs to store only the private key.
QByteArray publicKeyFor(int type, const QByteArray &privateKey)
{
    const Pkey key = privateKeyOf(type, privateKey);
    QByteArray out(32, Qt::Uninitialized);
    size_t length = 32;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(out.data()),
                                    &length) != 1)
        throw CryptoError(QStringLiteral("The private key is not usable."));
    return out;
}

} // namespace

KeyPair generateX25519()
{
    return generate(EVP_PKEY_X25519);
}
QByteArray x25519PublicKey(const QByteArray &privateKey)
{
    return publicKeyFor(EVP_PKEY_X25519, privateKey);
}

// Both keys are imported first, so a wrong size is reported by name before any agreement starts.
// The result is the bare output of the exchange: no hash or key derivation is applied to it here.
QByteArray x25519SharedSecret(const QByteArray &privateKey, const QByteArray &peerPublicKey)
{
    const Pkey own = privateKeyOf(EVP_PKEY_X25519, privateKey);
    const Pkey peer = publicKeyOf(EVP_PKEY_X25519, peerPublicKey);
    PkeyCtx ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
    QByteArray secret(32, Qt::Uninitialized);
    size_t length = 32;
    // The order is fixed: derivation is initialised with our own key, then given the peer's key,
    // then run. The chain of || stops at the first step that fails.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char *>(secret.data()), &length) !=
            1 ||
        length != 32) {
        throw CryptoError(QStringLiteral("Key agreement failed."));
    }
    return secret;
}

KeyPair generateEd25519()
{
    return generate(EVP_PKEY_ED25519);
}
QByteArray ed25519PublicKey(const QByteArray &privateKey)
{
    return publicKeyFor(EVP_PKEY_ED25519, privateKey);
}

// The message is signed in one call because Ed25519 passes over it twice and so cannot be fed in
// pieces.
QByteArray ed25519Sign(const QByteArray &privateKey, QByteArrayView message)
{
    const Pkey key = privateKeyOf(EVP_PKEY_ED25519, privateKey);
    MdCtx ctx(EVP_MD_CTX_new());
    QByteArray signature(64, Qt::Uninitialized);
    size_t length = 64;
    // The digest argument stays null: Ed25519 has its own hash built in, and OpenSSL refuses one
    // chosen from outside.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       bytes(message), size_t(message.size())) != 1 ||
        length != 64) {
        throw CryptoError(QStringLiteral("Signing failed."));
    }
    return signature;
}

bool ed25519Verify(const QByteArray &publicKey, QByteArrayView message,
                   const QByteArray &signature) noexcept
{
    // Sizes are tested by hand rather than through publicKeyOf, whose exception would end the
    // program in a noexcept function.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), 32));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL answers 1 for a match, 0 for a mismatch and possibly a negative number for other
    // errors, so only an exact 1 counts as valid.
    return EVP_DigestVerify(ctx.get(), bytes(signature), 64, bytes(message),
                            size_t(message.size())) == 1;
}

// The caller supplies the nonce and must never use one twice with the same key: in GCM a repeat
// exposes relations between the plain texts and lets tags be forged. The nonce is not part of the
// result, so the caller also has to keep or send it for aesGcmOpen.
Sealed aesGcmSeal(const QByteArray &key, const QByteArray &nonce, QByteArrayView plain)
{
    requireSize(key, 32, "An AES-256 key");
    requireSize(nonce, 12, "A nonce");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    // GCM adds no padding, so the cipher text is exactly as long as the plain text: 100 bytes in
    // give 100 bytes out, plus the separate 16-byte tag.
    Sealed sealed{QByteArray(plain.size(), Qt::Uninitialized), QByteArray(16, Qt::Uninitialized)};
    int length = 0;
    int finalLength = 0;
    // Initialised in two steps: the cipher first, then the nonce length, and only then key and
    // nonce, since the length must be settled before the nonce is read. The tag can be fetched
    // only after the final step has completed it.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(sealed.cipherText.data()),
                          &length, bytes(plain), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(),
                            reinterpret_cast<unsigned char *>(sealed.cipherText.data()) + length,
                            &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, sealed.tag.data()) != 1) {
        throw CryptoError(QStringLiteral("Encryption failed."));
    }
    return sealed;
}

// Key, nonce and tag must be the ones from the matching aesGcmSeal call. A wrong key, a changed
// nonce and altered cipher text all fail in the same way, at the tag check.
QByteArray aesGcmOpen(const QByteArray &key, const QByteArray &nonce, QByteArrayView cipherText,
                      const QByteArray &tag)
{
    requireSize(key, 32, "An AES-256 key");
    requireSize(nonce, 12, "A nonce");
    // A tag of the wrong length gets the same message as one that does not match, unlike a wrong
    // key or nonce size, which is named.
    if (tag.size() != 16)
        throw CryptoError(QStringLiteral("The encrypted payload could not be authenticated."));
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray plain(cipherText.size(), Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    // The control call takes a pointer to non-const data, so it is given a copy instead of the
    // caller's tag.
    QByteArray tagCopy = tag;
    // The tag must be set before the final step, because that step compares it. Until then `plain`
    // holds decrypted but unauthenticated bytes; they leave this function only if the comparison
    // succeeds.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &length,
                          bytes(cipherText), int(cipherText.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tagCopy.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + length,
                            &finalLength) != 1) {
        throw CryptoError(QStringLiteral("The encrypted payload could not be authenticated."));
    }
    return plain;
}

QByteArray sha1(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}
// SHA-256 through OpenSSL: it uses the CPU's SHA extensions where they
// exist, several times faster than a portable implementation on large files.
QByteArray sha256(QByteArrayView data)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), size_t(data.size()),
                   reinterpret_cast<unsigned char *>(digest.data()), &length, EVP_sha256(),
                   nullptr) != 1 ||
        length != 32)
        throw CryptoError(QStringLiteral("SHA-256 failed."));
    return digest;
}

// Feeds the file to one running digest, so memory use stays at one buffer whatever the file size.
// An empty file gives the SHA-256 of no bytes, not an error.
QByteArray sha256File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot open file for reading: ") + file.errorString(),
                              path);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw CryptoError(QStringLiteral("SHA-256 failed."));
    // One buffer of 1 << 20 = 1,048,576 bytes is reused for every read; only the first `read`
    // bytes of it are valid each time round.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), buffer.size());
        // A negative count is an error and zero is the end of the file; treating both as the end
        // would return the digest of a truncated file.
        if (read < 0)
            throw FileSystemError(QStringLiteral("Cannot read file: ") + file.errorString(), path);
        if (read == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), buffer.constData(), size_t(read)) != 1)
            throw CryptoError(QStringLiteral("SHA-256 failed."));
    }
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(digest.data()), &length) !=
            1 ||
        length != 32)
        throw CryptoError(QStringLiteral("SHA-256 failed."));
    return digest;
}

// Lengths are compared first and a difference returns at once, so only the contents are shielded
// from timing, not the size. Two empty inputs are equal.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b) noexcept
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace vantrel::crypto
