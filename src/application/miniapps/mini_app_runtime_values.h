// How the runtime reads the values of a bridge request: texts are trimmed and
// blank counts as missing; identifiers follow the safe-text pattern with
// their own maximum lengths.
#pragma once

#include "platform/json.h"

#include <QString>
#include <optional>
#include <string_view>

namespace vantrel::runtime {

// A text, trimmed; nothing when it is no text or blank.
std::optional<QString> readText(const Json &value);
std::optional<QString> readText(const Json &object, std::string_view key);
// Letters, digits, ".", "_", ":" and "-" only.
bool isSafeText(const QString &text);
// A text read as above, of at most `maxLength` safe characters.
std::optional<QString> readSafeText(const Json &object, std::string_view key, qsizetype maxLength);
// Two or more dot-separated parts, each a lower-case letter followed by
// letters and digits; at most 80 characters.
bool isDottedName(const QString &text);
// A lower-case letter followed by up to 39 letters and digits.
bool isErrorKind(const QString &text);
// An integer; another number rounded down; a text that parses as an integer.
std::optional<qint64> readInt(const Json &value);
// A text of 1 to 18 decimal digits.
std::optional<qint64> readCursor(const Json &value);

} // namespace vantrel::runtime
