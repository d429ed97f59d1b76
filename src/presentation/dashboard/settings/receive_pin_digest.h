// The salted digest under which the receive PIN is stored: the PIN itself is
// never kept, only a fresh salt and SHA-256 of "<salt>:<trimmed PIN>", which
// the HTTP service checks offered PINs against.
#pragma once

#include <QString>

namespace vantrel {

struct ReceivePinDigest
{
    QString hash;
    QString salt;
    bool operator==(const ReceivePinDigest &) const = default;
};

// 16 secure-random bytes as 32 lowercase hexadecimal digits.
QString newReceivePinSalt();

// The lowercase hex SHA-256 (64 digits) of UTF-8 "<salt>:<trimmed pin>" with the salt.
ReceivePinDigest receivePinHash(const QString &pin, const QString &salt);

} // namespace vantrel
