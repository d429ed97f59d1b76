// Lenient-within-types reading of the offline partial records: a text key
// holds a text or null (anything else fails the record; the platform's
// readOptionalString and readStringOr read them), an integer key takes
// any JSON number cut toward zero and treats other values as missing, and a
// time that does not parse is the epoch.
#pragma once

#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

namespace vantrel::offline_records {

std::optional<qint64> integer(const Json &object, std::string_view key);
QDateTime time(const Json &object, std::string_view key);
QDateTime epoch();
// Checksums are hexadecimal: compared without regard to case.
bool sameChecksum(const std::optional<QString> &a, const std::optional<QString> &b);

} // namespace vantrel::offline_records
