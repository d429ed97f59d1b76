#include "infrastructure/nearby/offline_record_reading.h"

#include "platform/iso_time.h"
#include "platform/json.h"

#include <cmath>
#include <limits>

namespace vantrel::offline_records {

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    return readOptionalString(object, key);
}

QString text(const Json &object, std::string_view key, const QString &fallback)
{
    return optionalText(object, key).value_or(fallback);
}

std::optional<qint64> integer(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    const double value = std::trunc(it->get<double>());
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<qint64>::max() / 2))
        return std::nullopt;
    return qint64(value);
}

QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0);
}

QDateTime time(const Json &object, std::string_view key)
{
    const auto value = optionalText(object, key);
    if (!value)
        return epoch();
    return parseIso8601(*value).value_or(epoch());
}

bool sameChecksum(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->compare(*b, Qt::CaseInsensitive) == 0;
}

} // namespace vantrel::offline_records
