// The Werewolf readers beyond the shared ones (gamejson): fallbacks for the
// room and settings keys, lists, and the maps of votes and seats, each failing
// with an ArgumentError that names the key.
#pragma once

#include "platform/insertion_ordered_map.h"
#include "platform/json_fwd.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

namespace vantrel::werewolf_json {

// A text, or `fallback` when missing or null: "Expected string field <key>.".
QString stringFieldOr(const Json &map, std::string_view key, const QString &fallback);
// The object under `key`, or nothing when missing or null; another kind fails.
const Json *optionalObjectField(const Json &map, std::string_view key);
// A list of texts; missing or null gives `fallback` when one is given.
// "Expected list field <key>." / "Expected string entry in <key>.".
QStringList stringList(const Json &map, std::string_view key,
                       const std::optional<QStringList> &fallback);
// A list of objects: "Expected list field <key>." / "Expected object entry in <key>.".
const Json &objectList(const Json &map, std::string_view key);
// Text keys to integers: "Expected map field <key>." /
// "Expected string-to-int map field <key>.".
InsertionOrderedMap<qint64> intMap(const Json &map, std::string_view key);
// Text keys to texts; missing gives an empty map: "Expected map field <key>." /
// "Expected string map field <key>.".
InsertionOrderedMap<QString> stringMap(const Json &map, std::string_view key);
// "Value out of range for field <key>." unless low <= value <= high.
int bounded(qint64 value, qint64 low, qint64 high, std::string_view key);
[[noreturn]] void outOfRange(std::string_view key);

} // namespace vantrel::werewolf_json
