/*
 * Reads single typed values out of a channel map and rewrites loosely keyed maps into text-keyed
 * ones. The readers look a key up, check the value's kind and hand mismatches to one shared
 * failure function. The two normalizing functions call each other to reach nested maps and lists.
 */
#include "infrastructure/nearby/channel_value_reading.h"

#include "platform/errors.h"

namespace vantrel::nearby {

namespace {

// Builds the one message format of all readers, starting like: Expected text for "name" but found.
[[noreturn]] void typeFailure(QStringView key, const char *expected, const ChannelValue &value)
{
    throw FormatError(QStringLiteral("Expected ") + QLatin1String(expected) + QStringLiteral(" for \"")
                      + key + QStringLiteral("\" but found ") + QLatin1String(value.typeName())
                      + u'.');
}

} // namespace

QString requiredText(const ChannelValue &map, QStringView key)
{
    const auto *value = map.find(key);
    // A missing key has no value to describe, so a default ChannelValue stands in for the message.
    if (!value || !value->isText())
        typeFailure(key, "text", value ? *value : ChannelValue());
    return value->toText();
}

std::optional<QString> optionalText(const ChannelValue &map, QStringView key)
{
    const auto *value = map.find(key);
    // Missing and null both mean absent, while an empty text is returned as a present value.
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isText())
        typeFailure(key, "text", *value);
    return value->toText();
}

std::optional<qint64> optionalInt(const ChannelValue &map, QStringView key)
{
    const auto *value = map.find(key);
    // Absence gives nullopt, so a sent 0 stays distinct from it.
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isInt())
        typeFailure(key, "integer", *value);
    return value->toInt();
}

QByteArray requiredBytes(const ChannelValue &map, QStringView key)
{
    const auto *value = map.find(key);
    if (!value || !value->isBytes())
        typeFailure(key, "bytes", value ? *value : ChannelValue());
    return value->toBytes();
}

ChannelValue stringObjectMap(const ChannelValue &value)
{
    ChannelValue::Map map;
    // Pairs are appended in their order and not merged, so two keys with the same text form both
    // stay.
    for (const auto &[key, element] : value.toMap())
        map.append({ChannelValue(key.textForm()), normalizePlatformValue(element)});
    return ChannelValue(std::move(map));
}

// Recurses as deep as the value is nested; list order is kept, and anything but a map or list
// comes back unchanged.
ChannelValue normalizePlatformValue(const ChannelValue &value)
{
    if (value.isMap())
        return stringObjectMap(value);
    if (value.isList()) {
        ChannelValue::List list;
        for (const auto &element : value.toList())
            list.append(normalizePlatformValue(element));
        return ChannelValue(std::move(list));
    }
    return value;
}

} // namespace vantrel::nearby
