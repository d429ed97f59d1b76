// SHA-256 over bytes that arrive piece by piece, for files whose digest is
// wanted as they are written rather than by reading them back.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace vantrel::crypto {

class Sha256Hasher
{
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher &) = delete;
    Sha256Hasher &operator=(const Sha256Hasher &) = delete;

    void add(QByteArrayView bytes);
    // The digest of everything added; the hasher takes no more bytes after.
    QByteArray finish();

private:
    struct Context;
    std::unique_ptr<Context> _context;
};

} // namespace vantrel::crypto
