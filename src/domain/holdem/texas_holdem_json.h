// The field readers of every Hold'em document (snapshots, proofs, feed entries,
// intents, rooms). Each failure is a FormatError with the documented sentence.
#pragma once

#include "platform/insertion_ordered_map.h"
#include "platform/json_fwd.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace vantrel::holdem_json {

// A JSON object, else "Expected JSON object.".
const Json &object(const Json &value);
// A text of at least one character (not trimmed).
QString requiredText(const Json &object, std::string_view key);
// A text that is not blank after trimming (returned as sent).
QString nonBlankText(const Json &object, std::string_view key);
// Absent or null gives nothing; a value other than text fails.
std::optional<QString> optionalText(const Json &object, std::string_view key);
qint64 requiredInt(const Json &object, std::string_view key);
std::optional<qint64> optionalInt(const Json &object, std::string_view key);
bool requiredBool(const Json &object, std::string_view key);
// Absent or null gives `fallback`.
bool optionalBool(const Json &object, std::string_view key, bool fallback);
// A list whose items are all objects ("Expected JSON object list.").
const Json &objectList(const Json &object, std::string_view key);
// A list of texts; absent or null gives an empty list when `optional`.
QStringList textList(const Json &object, std::string_view key, bool optional);
// Absent or null: nothing; else every item must be an object, each handed to
// `each` in order; a value that is not a list of objects fails with `failure`.
void forEachObjectItem(const Json &object, std::string_view key, const char *failure,
                       const std::function<void(const Json &)> &each);
// An object whose values are all integers.
InsertionOrderedMap<qint64> intMap(const Json &object, std::string_view key);

// True for a JSON integer that fits a signed 64-bit value.
bool isInteger(const Json &value);

// Fails unless `value` lies in [low, high]: bounds of what a peer may send.
void requireRange(qint64 value, qint64 low, qint64 high, std::string_view key);

} // namespace vantrel::holdem_json
