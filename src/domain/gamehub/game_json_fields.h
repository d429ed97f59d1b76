// The JSON field readers of the room games' documents (Werewolf snapshots,
// rooms, intents). Each failure is a FormatError whose sentence names the key;
// a key holding JSON null counts as absent.
#pragma once

#include "domain/gamehub/ordered_map.h"
#include "platform/json_fwd.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <string_view>

namespace vantrel::game_json {

// "Expected boolean field <key>." (null is not a boolean).
bool boolField(const Json &map, std::string_view key);
// Absent or null gives `fallback`; any other non-boolean fails.
bool boolFieldOr(const Json &map, std::string_view key, bool fallback);
// "Expected integer field <key>." (1.5 and "1" are not integers).
qint64 intField(const Json &map, std::string_view key);
std::optional<qint64> optionalIntField(const Json &map, std::string_view key);
qint64 intFieldOr(const Json &map, std::string_view key, qint64 fallback);
// "Expected string field <key>.".
QString stringField(const Json &map, std::string_view key);
QString stringFieldOr(const Json &map, std::string_view key, const QString &fallback);
std::optional<QString> optionalStringField(const Json &map, std::string_view key);
// "Expected object field <key>.".
const Json &objectField(const Json &map, std::string_view key);
// The object under `key`, or nothing when absent or null; fails for another kind.
const Json *optionalObjectField(const Json &map, std::string_view key);
// A list of texts; absent or null gives `fallback` when one is given.
// "Expected list field <key>." / "Expected string entry in <key>.".
QStringList stringList(const Json &map, std::string_view key,
                       const std::optional<QStringList> &fallback);
// A list of objects: "Expected list field <key>." / "Expected object entry in <key>.".
const Json &objectList(const Json &map, std::string_view key);
// Text keys to integers: "Expected map field <key>." /
// "Expected string-to-int map field <key>.".
OrderedMap<qint64> intMap(const Json &map, std::string_view key);
// Text keys to texts; absent gives an empty map: "Expected map field <key>." /
// "Expected string map field <key>.".
OrderedMap<QString> stringMap(const Json &map, std::string_view key);

// The value whose name equals `name` exactly: "Unknown <field> value: <name>.".
int indexByName(std::span<const char16_t *const> names, const QString &name,
                std::string_view field);
template<typename E>
E enumByName(std::span<const char16_t *const> names, const QString &name, std::string_view field)
{
    return E(indexByName(names, name, field));
}

// Trimmed text, or nothing when absent or blank.
std::optional<QString> cleanString(const std::optional<QString> &value);
// The text under `key` when it is one, cleaned; anything else is nothing.
std::optional<QString> cleanStringField(const Json &map, std::string_view key);

} // namespace vantrel::game_json
