// The stable JSON form that mini-app digests are taken over, the digest text,
// and the lenient field readers every mini-app record shares: texts are
// trimmed, and a missing, blank or wrongly typed value takes the default.
#pragma once

#include "platform/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

namespace vantrel {

// Compact JSON with object keys sorted by UTF-16 code unit, recursively, and
// only quotes, backslashes and control characters escaped (UTF-8 bytes).
QByteArray stableJson(const Json &value);

// SHA-256 of the bytes as 64 lowercase hex digits.
QString sha256Hex(QByteArrayView bytes);

// 64 lowercase hex digits; uppercase is not a digest here.
bool isSha256Digest(const QString &text);

namespace miniappjson {

// The trimmed text under `key`, or "" for a missing, blank or non-text value.
QString text(const Json &object, std::string_view key);
// The same, with nothing in place of "".
std::optional<QString> optionalText(const Json &object, std::string_view key);
// Missing or null gives an empty list; any other non-list fails with
// FormatError. Non-text items and blank texts are dropped, the rest trimmed.
QStringList stringList(const Json &object, std::string_view key);
// The object under `key`, or an empty object for anything else.
Json objectOrEmpty(const Json &object, std::string_view key);
// The value under `key` is exactly the JSON literal `literal`.
bool isLiteral(const Json &object, std::string_view key, bool literal);

} // namespace miniappjson

} // namespace vantrel
