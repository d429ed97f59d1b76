// AES-256-GCM over a buffer that is turned into its cipher text (or back)
// where it lies, so sealing or opening a large chunk needs no second buffer.
#pragma once

#include <QByteArray>
#include <memory>

namespace vantrel::crypto {

// Encrypts `data` in place and gives the 16-byte tag.
QByteArray aesGcmSealInPlace(const QByteArray &key, const QByteArray &nonce, QByteArray &data);
// Decrypts `data` in place; throws CryptoError when the tag does not verify,
// and `data` is then to be thrown away.
void aesGcmOpenInPlace(const QByteArray &key, const QByteArray &nonce, QByteArray &data,
                       const QByteArray &tag);

// Opens a buffer in place piece by piece, as its bytes arrive; nothing it
// opened may be trusted until finish() has checked the tag.
class AesGcmInPlaceOpener
{
public:
    // Throws CryptoError for a key or nonce of the wrong size.
    AesGcmInPlaceOpener(const QByteArray &key, const QByteArray &nonce);
    ~AesGcmInPlaceOpener();
    AesGcmInPlaceOpener(const AesGcmInPlaceOpener &) = delete;
    AesGcmInPlaceOpener &operator=(const AesGcmInPlaceOpener &) = delete;

    // The next `length` bytes of the cipher text, turned into clear text.
    // Never throws: a failure is kept for finish().
    void open(char *bytes, qsizetype length) noexcept;
    // Throws CryptoError unless every piece opened and the tag verifies.
    void finish(const QByteArray &tag);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace vantrel::crypto
