// ISO-8601 date-times: written in UTC with "Z", read leniently.
#pragma once

#include <QDateTime>
#include <QStringView>
#include <optional>

namespace vantrel {

// "2024-05-01T08:30:00.000Z": the time in UTC, millisecond precision.
QString formatIso8601(const QDateTime &time);

// Reads any ISO-8601 date or date-time: "T" or a blank between date and time,
// optional seconds and fraction (digits past milliseconds are dropped),
// "Z" or an offset; no zone means local time. Nothing when it does not parse.
std::optional<QDateTime> parseIso8601(QStringView text);

} // namespace vantrel
