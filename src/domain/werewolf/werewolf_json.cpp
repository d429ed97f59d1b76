/*
 * Turns parsed JSON into Qt strings, lists and insertion-ordered maps, stopping with an
 * ArgumentError at the first value of the wrong kind. The readers look their key up through
 * gamejson, where a null pointer stands for a field without a value, and test the kind before they
 * convert. What absence means differs from reader to reader: a fallback, an empty result, a null
 * pointer or a failure.
 */
#include "domain/werewolf/werewolf_json.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <limits>

namespace vantrel::werewolf_json {

namespace {

// Being [[noreturn]], it lets the readers use a pointer or value straight after the check. The key
// is appended directly, so a prefix has to end in a space.
[[noreturn]] void fail(const char *prefix, std::string_view key)
{
    throw ArgumentError(QString::fromLatin1(prefix) + gamejson::keyText(key) + u'.');
}

bool isInteger(const Json &value)
{
    return asInt64(value).has_value();
}

} // namespace

QString stringFieldOr(const Json &map, std::string_view key, const QString &fallback)
{
    const Json *value = gamejson::fieldValue(map, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        fail("Expected string field ", key);
    return value->get<QString>();
}

const Json *optionalObjectField(const Json &map, std::string_view key)
{
    return gamejson::fieldValue(map, key) ? &gamejson::objectField(map, key) : nullptr;
}

QStringList stringList(const Json &map, std::string_view key,
                       const std::optional<QStringList> &fallback)
{
    const Json *value = gamejson::fieldValue(map, key);
    if (!value && fallback)
        return *fallback;
    // Absence without a fallback ends here too, with the same message as a value that is no array.
    // An empty array passes and gives an empty list, not the fallback.
    if (!value || !value->is_array())
        fail("Expected list field ", key);
    QStringList out;
    for (const auto &item : *value) {
        if (!item.is_string())
            fail("Expected string entry in ", key);
        out.append(item.get<QString>());
    }
    return out;
}

const Json &objectList(const Json &map, std::string_view key)
{
    const Json &list = gamejson::listField(map, key);
    for (const auto &item : list) {
        if (!item.is_object())
            fail("Expected object entry in ", key);
    }
    return list;
}

InsertionOrderedMap<qint64> intMap(const Json &map, std::string_view key)
{
    const Json *value = gamejson::fieldValue(map, key);
    if (!value || !value->is_object())
        fail("Expected map field ", key);
    InsertionOrderedMap<qint64> out;
    for (auto it = value->begin(); it != value->end(); ++it) {
        // Tested first because get<qint64> by itself would quietly cut a fraction off.
        if (!isInteger(it.value()))
            fail("Expected string-to-int map field ", key);
        out.insert(fromUtf8String(it.key()), it.value().get<qint64>());
    }
    return out;
}

InsertionOrderedMap<QString> stringMap(const Json &map, std::string_view key)
{
    const Json *value = gamejson::fieldValue(map, key);
    if (!value)
        return {};
    if (!value->is_object())
        fail("Expected map field ", key);
    InsertionOrderedMap<QString> out;
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!it.value().is_string())
            fail("Expected string map field ", key);
        out.insert(fromUtf8String(it.key()), it.value().get<QString>());
    }
    return out;
}

void outOfRange(std::string_view key)
{
    fail("Value out of range for field ", key);
}

int bounded(qint64 value, qint64 low, qint64 high, std::string_view key)
{
    // Both limits are allowed values. The comparison runs in 64 bits before the narrowing, so
    // 4294967297 fails instead of wrapping round to 1; the limits themselves have to fit an int.
    if (value < low || value > high)
        outOfRange(key);
    return int(value);
}

} // namespace vantrel::werewolf_json
