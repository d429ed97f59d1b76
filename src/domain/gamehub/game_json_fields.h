// The field readers that the room games' JSON readers share. Each reader
// names the key it read in its error, so a malformed frame can be dropped with
// one line that says why.
//
// Domain readers (cards, settings, snapshots, intents) fail with ArgumentError;
// the frame-level readers of the game-room protocol fail with FormatError.
#pragma once

#include "platform/errors.h"
#include "platform/json.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace vantrel::gamejson {

// The text trimmed, or nothing when it is absent or blank after trimming.
std::optional<QString> cleanString(const std::optional<QString> &text);
// A JSON text trimmed; nothing for another type, null, absent or blank.
std::optional<QString> cleanString(const Json *value);
// The value under `key` of a JSON object, or nothing when missing or null.
const Json *fieldValue(const Json &object, std::string_view key);
// The text under `key` as it is; nothing when missing or not a text.
std::optional<QString> frameText(const Json &object, std::string_view key);

QString keyText(std::string_view key);

// "Expected integer field <key>.": an integer, else the fallback when the key
// is missing or null and a fallback is given.
qint64 intField(const Json &object, std::string_view key,
                std::optional<qint64> fallback = std::nullopt);
// Missing or null gives nothing; anything but an integer fails.
std::optional<qint64> optionalIntField(const Json &object, std::string_view key);
// "Expected boolean field <key>.": a boolean, else the fallback for missing or null.
bool boolField(const Json &object, std::string_view key,
               std::optional<bool> fallback = std::nullopt);
// "Expected string field <key>.": a text that is not empty.
QString stringField(const Json &object, std::string_view key);
// Missing or null gives nothing; a text is taken as it is; another type fails
// with "Expected string field <key>.".
std::optional<QString> optionalStringField(const Json &object, std::string_view key);
// "Expected object field <key>.".
const Json &objectField(const Json &object, std::string_view key);
// "Expected list field <key>." for a missing list or another type.
const Json &listField(const Json &object, std::string_view key);
// Missing or null gives nothing; a list is taken; another type fails.
const Json *optionalListField(const Json &object, std::string_view key);
// A map of integers: "Expected map field <key>." when it is not an object,
// "Expected integer value in <key>.<entry>." for a value that is no integer.
// The entries keep their order.
QList<std::pair<QString, qint64>> intMap(const Json &object, std::string_view key);

// Frame-level readers (FormatError).
// "Expected non-empty string field <key>.".
QString nonEmptyFrameString(const Json &object, std::string_view key);
// An object of texts: "Expected string map." when it is not an object,
// "Expected string map entry." for a value that is not a text.
QList<std::pair<QString, QString>> stringMap(const Json &value);

// One value of an enumeration with its wire name.
template<typename E> struct EnumName
{
    E value;
    const char16_t *name;
};

// The value whose name equals the text exactly. A missing text fails with
// "Missing enum field <field>."; a text naming no value with
// "Unknown <field> value: <text>." (ArgumentError).
template<typename E>
E enumByName(std::span<const EnumName<E>> names, const std::optional<QString> &text,
             std::string_view field)
{
    if (!text)
        throw ArgumentError(QStringLiteral("Missing enum field ") + keyText(field) + u'.');
    for (const EnumName<E> &entry : names) {
        if (QStringView(entry.name) == *text)
            return entry.value;
    }
    throw ArgumentError(QStringLiteral("Unknown ") + keyText(field) + QStringLiteral(" value: ") +
                        *text + u'.');
}

template<typename E> QString enumName(std::span<const EnumName<E>> names, E value)
{
    for (const EnumName<E> &entry : names) {
        if (entry.value == value)
            return QString::fromUtf16(entry.name);
    }
    return QString();
}

// A required non-empty text naming a value of the enumeration.
template<typename E>
E enumField(std::span<const EnumName<E>> names, const Json &object, std::string_view key)
{
    return enumByName(names, std::optional<QString>(stringField(object, key)), key);
}

} // namespace vantrel::gamejson
