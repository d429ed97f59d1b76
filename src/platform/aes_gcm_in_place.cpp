/*
 * Runs AES-256-GCM through OpenSSL with one buffer as input and output, which works because GCM
 * cipher text is as long as its clear text. Sealing is a single call that gives the tag apart from
 * the data. Opening goes through AesGcmInPlaceOpener: construct it, pass the pieces to open() in
 * order, then call finish(). Its failure flag links these steps, stopping further decryption and
 * making finish() throw.
 */
#include "platform/aes_gcm_in_place.h"

#include "platform/crypto.h"
#include "platform/openssl_handles.h"

#include <algorithm>

namespace vantrel::crypto {

namespace {

void requireSizes(const QByteArray &key, const QByteArray &nonce)
{
    if (key.size() != 32)
        throw CryptoError(QStringLiteral("An AES-256 key must be 32 bytes."));
    if (nonce.size() != 12)
        throw CryptoError(QStringLiteral("A nonce must be 12 bytes."));
}

} // namespace

// The caller must use a fresh nonce for each seal under one key: a repeat breaks GCM's secrecy and
// its authentication.
QByteArray aesGcmSealInPlace(const QByteArray &key, const QByteArray &nonce, QByteArray &data)
{
    requireSizes(key, nonce);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray tag(16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    unsigned char *buffer = writableBytes(data);
    // The order matters: the nonce length is set before the nonce is read, and the tag can be
    // fetched only after the final call.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), buffer, &length, buffer, int(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), buffer + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) != 1) {
        throw CryptoError(QStringLiteral("Encryption failed."));
    }
    return tag;
}

struct AesGcmInPlaceOpener::Impl
{
    // Carries the counter and authentication state from one piece to the next, which is why pieces
    // must come in order.
    CipherCtx ctx{EVP_CIPHER_CTX_new()};
    bool failed = false;
};

AesGcmInPlaceOpener::AesGcmInPlaceOpener(const QByteArray &key, const QByteArray &nonce)
    : _impl(std::make_unique<Impl>())
{
    requireSizes(key, nonce);
    EVP_CIPHER_CTX *ctx = _impl->ctx.get();
    // A wrong size has already thrown above; an OpenSSL error is only noted here and surfaces in
    // finish().
    _impl->failed = !ctx ||
                    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
                    EVP_DecryptInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1;
}

AesGcmInPlaceOpener::~AesGcmInPlaceOpener() = default;

void AesGcmInPlaceOpener::open(char *data, qsizetype length) noexcept
{
    auto *buffer = reinterpret_cast<unsigned char *>(data);
    int written = 0;
    // In pieces an int can count.
    constexpr qsizetype step = 1 << 30;
    // A length of 2.5 GiB goes through as 1, 1 and 0.5 GiB; a length of zero does nothing.
    for (qsizetype at = 0; at < length && !_impl->failed; at += step) {
        const int piece = int(std::min(step, length - at));
        _impl->failed =
            EVP_DecryptUpdate(_impl->ctx.get(), buffer + at, &written, buffer + at, piece) != 1 ||
            written != piece;
    }
}

void AesGcmInPlaceOpener::finish(const QByteArray &tag)
{
    // OpenSSL takes the tag through a non-const pointer, hence the copy.
    QByteArray tagCopy = tag;
    unsigned char rest[16];
    int restLength = 0;
    // The expected tag must be set before the final call, which compares it. GCM leaves no last
    // block, so nothing of use lands in `rest`.
    if (_impl->failed || tag.size() != 16 ||
        EVP_CIPHER_CTX_ctrl(_impl->ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tagCopy.data()) != 1 ||
        EVP_DecryptFinal_ex(_impl->ctx.get(), rest, &restLength) != 1) {
        _impl->failed = true;
        throw CryptoError(QStringLiteral("The encrypted payload could not be authenticated."));
    }
}

void aesGcmOpenInPlace(const QByteArray &key, const QByteArray &nonce, QByteArray &data,
                       const QByteArray &tag)
{
    AesGcmInPlaceOpener opener(key, nonce);
    // The non-const data() detaches a shared QByteArray, so other copies keep the cipher text.
    opener.open(data.data(), data.size());
    opener.finish(tag);
}

} // namespace vantrel::crypto
