/*
 * Turns untyped JSON from a bridge request into checked values; input of the wrong kind gives an
 * empty optional. The keyed readers build on the plain one: the key is looked up, its text
 * trimmed, and only then are length and pattern tested. Patterns are anchored at both ends, so one
 * bad character refuses the whole text. The only state kept between calls is the compiled
 * patterns, built on first use.
 */
#include "application/miniapps/mini_app_runtime_values.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel::runtime {

namespace {

bool matches(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

std::optional<QString> readText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = value.get<QString>().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> readText(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    return readText(*found);
}

bool isSafeText(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[a-zA-Z0-9._:-]+"_s));
    return matches(pattern, text);
}

std::optional<QString> readSafeText(const Json &object, std::string_view key, qsizetype maxLength)
{
    const auto text = readText(object, key);
    // The length is that of the trimmed text, so surrounding blanks do not count against the
    // limit.
    if (!text || text->size() > maxLength || !isSafeText(*text))
        return std::nullopt;
    return text;
}

bool isDottedName(const QString &text)
{
    // The dotted group must occur at least once: "room.join" passes, while "room", "room." and
    // "room.Join" fail.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[a-z][a-zA-Z0-9]*(?:\\.[a-z][a-zA-Z0-9]*)+"_s));
    return text.size() <= 80 && matches(pattern, text);
}

bool isErrorKind(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[a-z][a-zA-Z0-9]{0,39}"_s));
    return matches(pattern, text);
}

std::optional<qint64> readInt(const Json &value)
{
    if (value.is_number_integer())
        return asInt64(value);
    if (value.is_number_float()) {
        // Rounds down, not toward zero: 2.9 gives 2 and -2.1 gives -3.
        const double number = std::floor(value.get<double>());
        // Beyond what an integer holds (or not a number): unusable.
        if (!(number >= -9.2e18 && number <= 9.2e18))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = value.get<QString>().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<qint64> readCursor(const Json &value)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[0-9]{1,18}"_s));
    if (!value.is_string())
        return std::nullopt;
    // Not trimmed, so " 12" fails. Eighteen digits stay below the 19-digit limit of qint64, so the
    // conversion cannot overflow.
    const QString text = value.get<QString>();
    if (!matches(pattern, text))
        return std::nullopt;
    return text.toLongLong();
}

} // namespace vantrel::runtime
