/*
 * Number and presence rules shared by the JSON readers of the records. The lenient functions take
 * the pointer that presentValue returns and answer nothing for a null one, so a caller can chain
 * them without a test between. The two readers that take a key differ on numbers too big for an
 * int: readVersion falls back to 1, readOptionalInt32 throws.
 */
#include "domain/core/record_json.h"

#include <cmath>
#include <limits>

namespace vantrel {

// The result points into the given object, so it must not be used after that object is changed or
// destroyed.
const Json *presentValue(const Json &object, std::string_view key)
{
    requireObject(object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<qint64> lenientInteger(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        // Without this test, 9223372036854775808 (2^63) would turn negative in the signed
        // conversion; it becomes 9223372036854775807 instead.
        if (value->is_number_unsigned() &&
            value->get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
            return std::numeric_limits<qint64>::max();
        }
        return value->get<qint64>();
    }
    if (!value->is_string())
        return std::nullopt;
    bool ok = false;
    // " 42 " gives 42, while "4.5", an empty text or digits past the 64-bit range fail the parse
    // and give nothing.
    const qint64 parsed =
        fromUtf8String(value->get_ref<const std::string &>()).trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return parsed;
}

std::optional<qint64> truncatedInteger(const Json *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    const double truncated = std::trunc(value->get<double>());
    // The bound keeps the cast below within range, as converting a real that does not fit is
    // undefined; -2.9 passes and gives -2.
    if (!std::isfinite(truncated) ||
        std::fabs(truncated) > double(std::numeric_limits<qint64>::max() / 2))
        return std::nullopt;
    return qint64(truncated);
}

std::optional<double> lenientReal(const Json *value)
{
    if (!value)
        return std::nullopt;
    double parsed = 0;
    if (value->is_number()) {
        parsed = value->get<double>();
    } else if (value->is_string()) {
        bool ok = false;
        parsed = fromUtf8String(value->get_ref<const std::string &>()).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Texts such as "inf" and "nan" parse successfully, so they have to be turned away here.
    if (!std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

int readVersion(const Json &object, std::string_view key)
{
    const Json *value = presentValue(object, key);
    if (!value || !value->is_number_integer())
        return 1;
    // Unsigned values are compared unsigned: read as signed, 18446744073709551615 would become -1
    // and pass as an int.
    if (value->is_number_unsigned())
        return value->get<quint64>() <= quint64(std::numeric_limits<int>::max())
                   ? int(value->get<quint64>())
                   : 1;
    const qint64 number = value->get<qint64>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
               ? int(number)
               : 1;
}

std::optional<int> readOptionalInt32(const Json &object, std::string_view key)
{
    const auto value = readOptionalInt(object, key);
    if (!value)
        return std::nullopt;
    // Throws instead of cutting the value down: 3000000000 would otherwise turn into an unrelated
    // negative number.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        throw FormatError(QStringLiteral("Expected \"%1\" to be an integer in range but found %2.")
                              .arg(QString::fromUtf8(key.data(), qsizetype(key.size())))
                              .arg(*value));
    }
    return int(*value);
}

} // namespace vantrel
