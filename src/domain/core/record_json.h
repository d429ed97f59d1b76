// Reading helpers shared by the records' JSON readers: lists of records and
// the lenient number rules some records use.
#pragma once

#include "platform/errors.h"
#include "platform/json.h"

#include <QList>
#include <QString>
#include <optional>
#include <string_view>

namespace vantrel {

// The value under `key`, or nothing when the key is missing or null.
const Json *presentValue(const Json &object, std::string_view key);

// A JSON integer as it is; a text holding a decimal integer parsed; anything
// else (reals included) gives nothing. Integers past the 64-bit range saturate.
std::optional<qint64> lenientInteger(const Json *value);

// A JSON number cut toward zero (a real beyond 2^62 in size gives nothing);
// texts and every other value give nothing.
std::optional<qint64> truncatedInteger(const Json *value);

// A JSON number as a real; a text holding a real number parsed; anything else
// gives nothing. Only finite values count: JSON cannot carry the others.
std::optional<double> lenientReal(const Json *value);

// A protocol version written as a JSON integer: the integer when it fits an
// int, 1 when it is missing, of another type or out of range.
int readVersion(const Json &object, std::string_view key = "version");

// A strict integer that must also fit an int (ports, batch positions).
std::optional<int> readOptionalInt32(const Json &object, std::string_view key);

// An optional value as itself, or JSON null when absent.
template<typename T> Json nullableJson(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// A list of JSON objects, each read with `read`; a missing or null list is
// empty; another type, or an element that is not an object, fails the read.
template<typename Record, typename Read>
QList<Record> readRecordList(const Json &object, std::string_view key, Read read);

template<typename Record, typename Read>
QList<Record> readRecordList(const Json &object, std::string_view key, Read read)
{
    QList<Record> records;
    const Json *list = readOptionalArray(object, key);
    if (!list)
        return records;
    records.reserve(qsizetype(list->size()));
    for (const Json &element : *list) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("Expected \"%1\" to hold objects but found %2.")
                                  .arg(QString::fromUtf8(key.data(), qsizetype(key.size())),
                                       QLatin1String(jsonTypeName(element))));
        }
        records.append(read(element));
    }
    return records;
}

} // namespace vantrel
