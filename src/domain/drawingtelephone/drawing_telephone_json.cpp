/*
 * Reads typed fields out of a JSON object and throws ArgumentError when a value has the wrong
 * type. A field that is not there fails in the required readers and gives the fallback or nullopt
 * in the others. The readers keep no state, and the object and list readers return references into
 * the caller's JSON, which must outlive them.
 */
#include "domain/drawingtelephone/drawing_telephone_json.h"

#include <limits>

namespace vantrel::drawingtelephone {

namespace {

// The prefix must end in a space: "Expected string field " with the key id gives Expected string
// field "id". Being noreturn, it lets the readers use the value straight after their check.
[[noreturn]] void fail(const char *what, std::string_view key)
{
    throw ArgumentError(QString::fromLatin1(what) + quoted(gamejson::keyText(key)) + u'.');
}

bool isInt64(const Json &value)
{
    return asInt64(value).has_value();
}

} // namespace

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString requiredText(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !value->is_string())
        fail("Expected string field ", key);
    return value->get<QString>();
}

qint64 requiredInt(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !isInt64(*value))
        fail("Expected integer field ", key);
    return value->get<qint64>();
}

qint64 intOr(const Json &object, std::string_view key, qint64 fallback)
{
    const auto value = optionalInt(object, key);
    // Tests the optional and not the number, so an explicit 0 is kept.
    return value ? *value : fallback;
}

std::optional<qint64> optionalInt(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value)
        return std::nullopt;
    if (!isInt64(*value))
        fail("Expected integer field ", key);
    return value->get<qint64>();
}

bool boolOr(const Json &object, std::string_view key, bool fallback)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        fail("Expected boolean field ", key);
    return value->get<bool>();
}

const Json &requiredObject(const Json &object, std::string_view key, std::string_view name)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !value->is_object())
        fail("Expected object field ", name);
    return *value;
}

const Json &requiredObjectList(const Json &object, std::string_view key, std::string_view itemName)
{
    const Json *value = gamejson::fieldValue(object, key);
    if (!value || !value->is_array())
        fail("Expected list field ", key);
    // Checks the whole list before returning it, so callers can loop without testing types. An
    // empty array passes.
    for (const Json &item : *value) {
        if (!item.is_object())
            fail("Expected object field ", itemName);
    }
    return *value;
}

} // namespace vantrel::drawingtelephone
