/*
 * Provides the digest helpers and the tolerant field readers that the manifest and signature
 * records are built from. The readers look a key up and check its JSON type before converting, so
 * a mistyped value gives a default. The exception is stringList, which throws for a present value
 * that is neither a list nor null.
 */
#include "domain/miniapps/mini_app_json.h"

#include "platform/crypto.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QByteArray stableJson(const Json &value)
{
    // The canonical writer sorts by UTF-16 code unit and escapes exactly
    // what the stable form escapes.
    return canonicalJson(value);
}

// toHex writes lowercase, which is the only case isSha256Digest accepts.
QString sha256Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(crypto::sha256(bytes).toHex());
}

bool isSha256Digest(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

namespace miniappjson {

// Loses the difference between missing and blank; use optionalText where that matters.
QString text(const Json &object, std::string_view key)
{
    return optionalText(object, key).value_or(QString());
}

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *value = findKey(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QString trimmed = value->get<QString>().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QStringList stringList(const Json &object, std::string_view key)
{
    const Json *value = findKey(object, key);
    if (!value || value->is_null())
        return {};
    // Failing here keeps a mistyped list, such as a single string, from passing as an empty one.
    if (!value->is_array()) {
        throw FormatError(u"Expected \"%1\" to be a list but found %2."_s.arg(
            QString::fromUtf8(key.data(), qsizetype(key.size())),
            QString::fromLatin1(jsonTypeName(*value))));
    }
    QStringList items;
    for (const Json &item : *value) {
        if (!item.is_string())
            continue;
        const QString trimmed = item.get<QString>().trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

Json objectOrEmpty(const Json &object, std::string_view key)
{
    const Json *value = findKey(object, key);
    return value && value->is_object() ? *value : Json::object();
}

// False for a missing or non-boolean value whichever literal is asked for, so testing for true is
// not the opposite of testing for false.
bool isLiteral(const Json &object, std::string_view key, bool literal)
{
    const Json *value = findKey(object, key);
    return value && value->is_boolean() && value->get<bool>() == literal;
}

} // namespace miniappjson

} // namespace vantrel
