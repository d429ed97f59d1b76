// The Drawing Telephone records' JSON readers. Their errors quote the key
// ("Expected string field \"id\".") and name an unknown value with its label
// ("Unknown phase \"x\"."); all are ArgumentError.
#pragma once

#include "domain/gamehub/game_json_fields.h"

#include <functional>

namespace vantrel::drawingtelephone {

QString requiredText(const Json &object, std::string_view key);
qint64 requiredInt(const Json &object, std::string_view key);
// Missing or null gives the fallback; another type than an integer fails.
qint64 intOr(const Json &object, std::string_view key, qint64 fallback);
std::optional<qint64> optionalInt(const Json &object, std::string_view key);
bool boolOr(const Json &object, std::string_view key, bool fallback);
// A required object; `name` is what the message calls it.
const Json &requiredObject(const Json &object, std::string_view key, std::string_view name);
// A required list whose items are objects named `itemName` in the message.
const Json &requiredObjectList(const Json &object, std::string_view key, std::string_view itemName);

template<typename E>
E enumValue(std::span<const gamejson::EnumName<E>> names, const QString &text,
            std::string_view label)
{
    for (const auto &entry : names) {
        if (QStringView(entry.name) == text)
            return entry.value;
    }
    throw ArgumentError(QStringLiteral("Unknown ") + gamejson::keyText(label) +
                        QStringLiteral(" \"") + text + QStringLiteral("\"."));
}

QString quoted(const QString &text);

} // namespace vantrel::drawingtelephone
