#include "domain/gamehub/game_json_fields.h"

#include "platform/errors.h"
#include "platform/json.h"

#include <limits>

namespace vantrel::game_json {

namespace {

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

[[noreturn]] void fail(const char *prefix, std::string_view key)
{
    throw FormatError(QString::fromLatin1(prefix) + keyText(key) + u'.');
}

const Json *valueOf(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

bool isInteger(const Json &value)
{
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

} // namespace

bool boolField(const Json &map, std::string_view key)
{
    const Json *value = valueOf(map, key);
    if (!value || !value->is_boolean())
        fail("Expected boolean field ", key);
    return value->get<bool>();
}

bool boolFieldOr(const Json &map, std::string_view key, bool fallback)
{
    return valueOf(map, key) ? boolField(map, key) : fallback;
}

qint64 intField(const Json &map, std::string_view key)
{
    const Json *value = valueOf(map, key);
    if (!value || !isInteger(*value))
        fail("Expected integer field ", key);
    return value->get<qint64>();
}

std::optional<qint64> optionalIntField(const Json &map, std::string_view key)
{
    if (!valueOf(map, key))
        return std::nullopt;
    return intField(map, key);
}

qint64 intFieldOr(const Json &map, std::string_view key, qint64 fallback)
{
    return optionalIntField(map, key).value_or(fallback);
}

QString stringField(const Json &map, std::string_view key)
{
    const Json *value = valueOf(map, key);
    if (!value || !value->is_string())
        fail("Expected string field ", key);
    return value->get<QString>();
}

QString stringFieldOr(const Json &map, std::string_view key, const QString &fallback)
{
    return valueOf(map, key) ? stringField(map, key) : fallback;
}

std::optional<QString> optionalStringField(const Json &map, std::string_view key)
{
    if (!valueOf(map, key))
        return std::nullopt;
    return stringField(map, key);
}

const Json &objectField(const Json &map, std::string_view key)
{
    const Json *value = valueOf(map, key);
    if (!value || !value->is_object())
        fail("Expected object field ", key);
    return *value;
}

const Json *optionalObjectField(const Json &map, std::string_view key)
{
    return valueOf(map, key) ? &objectField(map, key) : nullptr;
}

QStringList stringList(const Json &map, std::string_view key,
                       const std::optional<QStringList> &fallback)
{
    const Json *value = valueOf(map, key);
    if (!value && fallback)
        return *fallback;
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
    const Json *value = valueOf(map, key);
    if (!value || !value->is_array())
        fail("Expected list field ", key);
    for (const auto &item : *value) {
        if (!item.is_object())
            fail("Expected object entry in ", key);
    }
    return *value;
}

OrderedMap<qint64> intMap(const Json &map, std::string_view key)
{
    const Json *value = valueOf(map, key);
    if (!value || !value->is_object())
        fail("Expected map field ", key);
    OrderedMap<qint64> out;
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!isInteger(it.value()))
            fail("Expected string-to-int map field ", key);
        out.insertOrAssign(fromUtf8String(it.key()), it.value().get<qint64>());
    }
    return out;
}

OrderedMap<QString> stringMap(const Json &map, std::string_view key)
{
    const Json *value = valueOf(map, key);
    if (!value)
        return {};
    if (!value->is_object())
        fail("Expected map field ", key);
    OrderedMap<QString> out;
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!it.value().is_string())
            fail("Expected string map field ", key);
        out.insertOrAssign(fromUtf8String(it.key()), it.value().get<QString>());
    }
    return out;
}

int indexByName(std::span<const char16_t *const> names, const QString &name, std::string_view field)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QStringView(names[i]))
            return int(i);
    }
    throw FormatError(QStringLiteral("Unknown ") + keyText(field) + QStringLiteral(" value: ") +
                      name + u'.');
}

std::optional<QString> cleanString(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> cleanStringField(const Json &map, std::string_view key)
{
    const Json *value = valueOf(map, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return cleanString(value->get<QString>());
}

} // namespace vantrel::game_json
