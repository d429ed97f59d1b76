// The platform's cryptographically secure random source.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

QByteArray secureRandomBytes(qsizetype count);
// `byteCount` secure-random bytes as lowercase hexadecimal (two digits a byte).
QString randomHex(qsizetype byteCount);
// A uniform integer in [0, bound).
quint32 secureRandomBelow(quint32 bound);

} // namespace vantrel
