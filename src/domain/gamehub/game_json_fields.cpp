/*
 * Reads single fields of game messages out of JSON with a fixed answer for each kind of bad input.
 * Nearly all field readers look the value up through fieldValue and then check its type before
 * converting it. Required fields throw when absent, optional ones return nothing when absent but
 * still throw on a wrong type, and frameText returns nothing in both cases. Most failures are an
 * ArgumentError naming the field; nonEmptyFrameString and stringMap throw FormatError instead, so
 * callers must catch the right one.
 */
#include "domain/gamehub/game_json_fields.h"

#include "domain/core/record_json.h"

namespace vantrel::gamejson {

namespace {

// Being marked as not returning matters to the callers, which dereference the value right after
// the check that leads here.
[[noreturn]] void failArgument(const char *what, std::string_view key)
{
    throw ArgumentError(QString::fromLatin1(what) + keyText(key) + u'.');
}

bool isInt64(const Json &value)
{
    return asInt64(value).has_value();
}

} // namespace

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

std::optional<QString> cleanString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    // Blank and absent become the same result, so callers of either overload need only one test.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> cleanString(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return cleanString(std::optional<QString>(value->get<QString>()));
}

const Json *fieldValue(const Json &object, std::string_view key)
{
    // A parent that is not an object is treated as having no fields, so a required reader reports
    // the field by name in that case as well.
    return object.is_object() ? presentValue(object, key) : nullptr;
}

std::optional<QString> frameText(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<QString>();
}

qint64 intField(const Json &object, std::string_view key, std::optional<qint64> fallback)
{
    const Json *value = fieldValue(object, key);
    // The fallback covers only an absent value. With a fallback of 3, a missing field gives 3, but
    // the text "5" still throws.
    if (!value && fallback)
        return *fallback;
    if (!value || !isInt64(*value))
        failArgument("Expected integer field ", key);
    return value->get<qint64>();
}

std::optional<qint64> optionalIntField(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (!value)
        return std::nullopt;
    if (!isInt64(*value))
        failArgument("Expected integer field ", key);
    return value->get<qint64>();
}

bool boolField(const Json &object, std::string_view key, std::optional<bool> fallback)
{
    const Json *value = fieldValue(object, key);
    // Same rule as in intField: a wrong type is an error even when there is a fallback.
    if (!value && fallback)
        return *fallback;
    if (!value || !value->is_boolean())
        failArgument("Expected boolean field ", key);
    return value->get<bool>();
}

QString stringField(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (!value || !value->is_string())
        failArgument("Expected string field ", key);
    QString text = value->get<QString>();
    // An empty text fails like a missing one, but a text of spaces passes, because nothing is
    // trimmed here.
    if (text.isEmpty())
        failArgument("Expected string field ", key);
    return text;
}

std::optional<QString> optionalStringField(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        failArgument("Expected string field ", key);
    // An empty text is returned as it is, unlike in stringField.
    return value->get<QString>();
}

const Json &objectField(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (!value || !value->is_object())
        failArgument("Expected object field ", key);
    // Refers into the caller's JSON and is no copy, so that JSON must outlive the use of the
    // result.
    return *value;
}

const Json &listField(const Json &object, std::string_view key)
{
    // A wrong type already throws in there, so the check below catches only an absent list.
    const Json *value = optionalListField(object, key);
    if (!value)
        failArgument("Expected list field ", key);
    return *value;
}

const Json *optionalListField(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (!value)
        return nullptr;
    if (!value->is_array())
        failArgument("Expected list field ", key);
    return value;
}

QList<std::pair<QString, qint64>> intMap(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (!value || !value->is_object())
        failArgument("Expected map field ", key);
    QList<std::pair<QString, qint64>> entries;
    entries.reserve(qsizetype(value->size()));
    // An explicit iterator is used because a range loop over the object would give the values
    // without their keys.
    for (auto entry = value->begin(); entry != value->end(); ++entry) {
        const QString entryKey = fromUtf8String(entry.key());
        // One bad value rejects the whole map, and the message holds the full path: entry "b" of
        // field "scores" is reported as "scores.b".
        if (!isInt64(entry.value())) {
            throw ArgumentError(QStringLiteral("Expected integer value in ") + keyText(key) + u'.' +
                                entryKey + u'.');
        }
        entries.append({entryKey, entry.value().get<qint64>()});
    }
    return entries;
}

QString nonEmptyFrameString(const Json &object, std::string_view key)
{
    const Json *value = fieldValue(object, key);
    if (value && value->is_string()) {
        QString text = value->get<QString>();
        if (!text.isEmpty())
            return text;
    }
    // Absent, wrongly typed and empty values all end here with one message.
    throw FormatError(QStringLiteral("Expected non-empty string field ") + keyText(key) + u'.');
}

QList<std::pair<QString, QString>> stringMap(const Json &value)
{
    // The argument is the map itself and not its parent, so there is no field name to put in the
    // message.
    if (!value.is_object())
        throw FormatError(QStringLiteral("Expected string map."));
    QList<std::pair<QString, QString>> entries;
    entries.reserve(qsizetype(value.size()));
    for (auto entry = value.begin(); entry != value.end(); ++entry) {
        if (!entry.value().is_string())
            throw FormatError(QStringLiteral("Expected string map entry."));
        entries.append({fromUtf8String(entry.key()), entry.value().get<QString>()});
    }
    return entries;
}

} // namespace vantrel::gamejson
