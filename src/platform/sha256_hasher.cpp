/*
 * Wraps an OpenSSL digest context that the constructor starts, add feeds and finish closes; a
 * failing OpenSSL call, or use after a successful finish, throws CryptoError.
 */
#include "platform/sha256_hasher.h"

#include "platform/crypto.h"

#include <openssl/evp.h>

namespace vantrel::crypto {

struct Sha256Hasher::Context
{
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    bool finished = false;
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256Hasher::Sha256Hasher() : _context(std::make_unique<Context>())
{
    if (!_context->md || EVP_DigestInit_ex(_context->md, EVP_sha256(), nullptr) != 1)
        throw CryptoError(QStringLiteral("SHA-256 failed."));
}

// Defined here, where Context is complete, because unique_ptr needs the full type to delete it.
Sha256Hasher::~Sha256Hasher() = default;

void Sha256Hasher::add(QByteArrayView bytes)
{
    if (_context->finished ||
        EVP_DigestUpdate(_context->md, bytes.data(), size_t(bytes.size())) != 1)
        throw CryptoError(QStringLiteral("SHA-256 failed."));
}

QByteArray Sha256Hasher::finish()
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    // A finalised context takes no further data without a new init, so the flag refuses a second
    // finish as well as a later add.
    if (_context->finished ||
        EVP_DigestFinal_ex(_context->md, reinterpret_cast<unsigned char *>(digest.data()),
                           &length) != 1 ||
        length != 32)
        throw CryptoError(QStringLiteral("SHA-256 failed."));
    _context->finished = true;
    return digest;
}

} // namespace vantrel::crypto
