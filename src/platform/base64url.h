// base64url texts: keys, nonces, signatures and tokens travel without "=".
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vantrel {

// URL-safe alphabet, every "=" removed.
QString base64UrlEncode(QByteArrayView bytes);

// Restores the padding and decodes; accepts the standard alphabet too.
// Throws FormatError when the text is not base64.
QByteArray base64UrlDecode(QStringView text);

// A key text decodes only to exactly `expectedBytes` bytes; anything else is no key.
std::optional<QByteArray> decodeKeyText(QStringView text, qsizetype expectedBytes);

} // namespace vantrel
