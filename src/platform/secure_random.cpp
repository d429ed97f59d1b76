/*
 * Draws bytes from OpenSSL's RAND_bytes and builds hexadecimal text and bounded integers on them;
 * a failing source throws, so unset bytes are not returned.
 */
#include "platform/secure_random.h"

#include "platform/errors.h"

#include <openssl/rand.h>

namespace vantrel {

QByteArray secureRandomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) != 1) {
        throw VantrelError(QStringLiteral("The secure random source failed."));
    }
    return bytes;
}

QString randomHex(qsizetype byteCount)
{
    return QString::fromLatin1(secureRandomBytes(byteCount).toHex());
}

quint32 secureRandomBelow(quint32 bound)
{
    // Bounds 0 and 1 give 0 without drawing, which also keeps a zero bound out of the remainders
    // below.
    if (bound <= 1)
        return 0;
    // Rejection sampling keeps every value equally likely.
    const quint32 limit =
        std::numeric_limits<quint32>::max() - std::numeric_limits<quint32>::max() % bound;
    // For a bound of 10 the limit is 4294967290: the six values from there up are drawn again,
    // leaving each remainder equally many values.
    for (;;) {
        const QByteArray bytes = secureRandomBytes(4);
        quint32 value = 0;
        std::memcpy(&value, bytes.constData(), 4);
        if (value < limit)
            return value % bound;
    }
}

} // namespace vantrel
