/*
 * Reads typed fields out of Hold'em JSON, throwing when a field does not have the expected shape.
 * Field readers first look the key up and then check the type before converting. Optional readers
 * keep two cases apart: no value gives an empty result or the caller's fallback, but a value of
 * the wrong type is still an error. Callers pass the enclosing value through object() first, as
 * the fromJson methods do.
 */
#include "domain/holdem/texas_holdem_json.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <limits>

namespace vantrel::holdem_json {

namespace {

QString keyText(std::string_view key)
{
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// Being noreturn, it lets callers use the value right after the check. The prefix must end in a
// space, since the key follows directly.
[[noreturn]] void fail(const char *prefix, std::string_view key)
{
    throw FormatError(QString::fromLatin1(prefix) + keyText(key) + u'.');
}

} // namespace

bool isInteger(const Json &value)
{
    // Readers call this before get<qint64>(), so only values that asInt64 can represent are
    // converted.
    return asInt64(value).has_value();
}

const Json &object(const Json &value)
{
    if (!value.is_object())
        throw FormatError(QStringLiteral("Expected JSON object."));
    // Hands back the argument itself, not a copy, so the result is valid only as long as the
    // caller's value.
    return value;
}

QString requiredText(const Json &object, std::string_view key)
{
    return gamejson::nonEmptyFrameString(object, key);
}

QString nonBlankText(const Json &object, std::string_view key)
{
    const QString text = requiredText(object, key);
    // Trimming serves the test alone; the text is returned with its outer spaces intact.
    if (text.trimmed().isEmpty())
        fail("Expected non-empty string field ", key);
    return text;
}

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value)
        return std::nullopt;
    // A string that is present but empty passes here and is returned as it is, unlike in
    // nonBlankText.
    if (!value->is_string())
        fail("Expected optional string field ", key);
    return value->get<QString>();
}

qint64 requiredInt(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !isInteger(*value))
        fail("Expected int field ", key);
    return value->get<qint64>();
}

std::optional<qint64> optionalInt(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value)
        return std::nullopt;
    if (!isInteger(*value))
        fail("Expected optional int field ", key);
    return value->get<qint64>();
}

bool requiredBool(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !value->is_boolean())
        fail("Expected bool field ", key);
    return value->get<bool>();
}

bool optionalBool(const Json &object, std::string_view key, bool fallback)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value)
        return fallback;
    // The fallback covers a missing value only; the text "false" or the number 0 throws.
    if (!value->is_boolean())
        fail("Expected bool field ", key);
    return value->get<bool>();
}

const Json &objectList(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !value->is_array())
        throw FormatError(QStringLiteral("Expected JSON object list."));
    // The whole list is checked before it is returned, so callers can treat each item as an
    // object. The result refers into the argument and must not outlive it.
    for (const auto &item : *value) {
        if (!item.is_object())
            throw FormatError(QStringLiteral("Expected JSON object list."));
    }
    return *value;
}

QStringList textList(const Json &object, std::string_view key, bool optional)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value) {
        // The flag excuses only a missing list; a present value that is not an array, or an item
        // that is not a string, throws either way.
        if (optional)
            return {};
        throw FormatError(QStringLiteral("Expected string list."));
    }
    if (!value->is_array())
        throw FormatError(QStringLiteral("Expected string list."));
    QStringList out;
    for (const auto &item : *value) {
        if (!item.is_string())
            throw FormatError(QStringLiteral("Expected string."));
        out.append(item.get<QString>());
    }
    return out;
}

void forEachObjectItem(const Json &object, std::string_view key, const char *failure,
                       const std::function<void(const Json &)> &each)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value)
        return;
    if (!value->is_array())
        throw FormatError(QString::fromLatin1(failure));
    // Checking in a separate pass keeps the callback from running on part of a bad list; in one
    // loop, earlier items would already have taken effect when a later one failed.
    for (const auto &item : *value) {
        if (!item.is_object())
            throw FormatError(QString::fromLatin1(failure));
    }
    for (const auto &item : *value)
        each(item);
}

InsertionOrderedMap<qint64> intMap(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !value->is_object())
        throw FormatError(QStringLiteral("Expected JSON object."));
    InsertionOrderedMap<qint64> out;
    for (auto it = value->begin(); it != value->end(); ++it) {
        // One value that is not an integer rejects the whole map; an empty object gives an empty
        // map.
        if (!isInteger(it.value()))
            throw FormatError(QStringLiteral("Expected int map value."));
        out.insert(fromUtf8String(it.key()), it.value().get<qint64>());
    }
    return out;
}

void requireRange(qint64 value, qint64 low, qint64 high, std::string_view key)
{
    // Both ends are allowed: with 0 and 10, 10 passes and 11 throws. The message names the field
    // but not the value.
    if (value < low || value > high)
        fail("Value out of range for field ", key);
}

} // namespace vantrel::holdem_json
