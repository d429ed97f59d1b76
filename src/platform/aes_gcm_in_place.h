// AES-256-GCM over a buffer that is turned into its cipher text (or back)
// where it lies, so sealing or opening a large chunk needs no second buffer.
#pragma once

#include <QByteArray>

namespace vantrel::crypto {

// Encrypts `data` in place and gives the 16-byte tag.
QByteArray aesGcmSealInPlace(const QByteArray &key, const QByteArray &nonce, QByteArray &data);
// Decrypts `data` in place; throws CryptoError when the tag does not verify,
// and `data` is then to be thrown away.
void aesGcmOpenInPlace(const QByteArray &key, const QByteArray &nonce, QByteArray &data,
                       const QByteArray &tag);

} // namespace vantrel::crypto
