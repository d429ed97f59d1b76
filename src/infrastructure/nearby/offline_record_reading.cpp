/*
 * Reads single fields of offline records and compares checksums; a time key without a text gives
 * the epoch, just like a text that does not parse.
 */
#include "infrastructure/nearby/offline_record_reading.h"

#include "domain/core/record_json.h"
#include "platform/iso_time.h"
#include "platform/json.h"

namespace vantrel::offline_records {

std::optional<qint64> integer(const Json &object, std::string_view key)
{
    return truncatedInteger(findKey(object, key));
}

QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0);
}

QDateTime time(const Json &object, std::string_view key)
{
    const auto value = readOptionalString(object, key);
    if (!value)
        return epoch();
    return parseIso8601(*value).value_or(epoch());
}

bool sameChecksum(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two absent checksums match, but an absent one does not match a present one.
    if (!a || !b)
        return !a && !b;
    return a->compare(*b, Qt::CaseInsensitive) == 0;
}

} // namespace vantrel::offline_records
