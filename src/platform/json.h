// The JSON value type, its Qt serializers and typed readers.
//
// Json keeps keys in insertion order (records write them in their documented
// order) and tells integers from reals. Texts are held as UTF-8; a QString with
// an unpaired surrogate is held as the generalized (WTF-8) form of it so that
// the writers can escape it as \uXXXX instead of losing it.
#pragma once

#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Only the ordered Json is used here. The library's "..."_json literal, an inline function,
// makes every file that includes it compile the whole parser of nlohmann::json (the value
// type with sorted keys) at its end, about a second of compile time each; declaring that
// type as an empty shell before the library leaves the literal nothing to instantiate.
namespace nlohmann {
template<> class basic_json<>
{
public:
    using json_pointer = ::nlohmann::json_pointer<std::string>;
    static basic_json parse(const char *first, const char *last);
};
} // namespace nlohmann

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// QString <-> UTF-8 (WTF-8 where a surrogate is unpaired).
std::string toUtf8String(const QString &text);
QString fromUtf8String(std::string_view text);

// Arrays and objects nest at most this deep in text that is read: copying,
// writing and reading a value recurse once per level, and a peer's document
// must not be able to exhaust the stack. Nothing this system writes comes near.
inline constexpr int maxJsonDepth = 512;

// What reading a text may take in memory for its values, beyond the bytes of
// its texts: a peer's frame of millions of empty texts or lists takes twenty
// to thirty times its own length once read, so reading is bounded by the
// values a text holds rather than by its length. Text of this system's
// documents and frames stays far below.
inline constexpr qint64 maxJsonValueBytes = 64 * 1024 * 1024;

// What reading `text` takes for its values beyond the bytes of its texts
// (at least what the value holds once read, about what reading it takes at
// its height), counted from the text before any value is made. Throws
// FormatError for nesting deeper than maxJsonDepth or more than
// maxJsonValueBytes.
qint64 jsonValueBytes(std::string_view text);

// Reads JSON text strictly (UTF-8, syntax, nesting up to maxJsonDepth, values
// up to maxJsonValueBytes). Throws FormatError. With `reserve`, it is told
// jsonValueBytes of the text before any value is made, and may refuse by
// throwing.
Json parseJson(std::string_view text);
Json parseJson(const QByteArray &text);
Json parseJson(std::string_view text, const std::function<void(qint64 valueBytes)> &reserve);
Json parseJson(const QByteArray &text, const std::function<void(qint64 valueBytes)> &reserve);

// Compact JSON text, as a JSON encoder writes it (no blanks).
QByteArray compactJson(const Json &value);
// JSON text indented by two spaces (documents on disk).
QByteArray indentedJson(const Json &value);
// Canonical JSON: keys sorted by UTF-16 code units, recursively, no blanks.
// Signatures and digests over JSON are taken over these UTF-8 bytes.
QByteArray canonicalJson(const Json &value);

// Typed readers. `object` must be a JSON object. Required readers throw
// FormatError naming the key when it is missing, null or of another type;
// optional readers give nothing for missing or null and throw for another type.
const char *jsonTypeName(const Json &value);
// The value under `key` (JSON null included), or nullptr when it is missing.
const Json *findKey(const Json &object, std::string_view key);
const Json &requireObject(const Json &value, std::string_view what = "value");
QString readString(const Json &object, std::string_view key);
std::optional<QString> readOptionalString(const Json &object, std::string_view key);
qint64 readInt(const Json &object, std::string_view key);
std::optional<qint64> readOptionalInt(const Json &object, std::string_view key);
double readNumber(const Json &object, std::string_view key);
std::optional<double> readOptionalNumber(const Json &object, std::string_view key);
bool readBool(const Json &object, std::string_view key);
std::optional<bool> readOptionalBool(const Json &object, std::string_view key);
QDateTime readDateTime(const Json &object, std::string_view key);
std::optional<QDateTime> readOptionalDateTime(const Json &object, std::string_view key);
const Json &readObject(const Json &object, std::string_view key);
const Json *readOptionalObject(const Json &object, std::string_view key);
const Json &readArray(const Json &object, std::string_view key);
const Json *readOptionalArray(const Json &object, std::string_view key);
// A list whose elements must all be texts.
std::optional<QStringList> readOptionalStringList(const Json &object, std::string_view key);
// The text under `key`, or the fallback for missing or null; another type fails.
QString readStringOr(const Json &object, std::string_view key, const QString &fallback = {});

// Lenient readers, for wire values that may be anything: a missing, null or
// mistyped value gives nothing.
// The value as a 64-bit integer, whether the parser typed it signed or
// unsigned (a non-negative integer read from text is unsigned).
std::optional<qint64> asInt64(const Json &value);
// The text under `key` trimmed; nothing when it is blank or no text.
std::optional<QString> readTrimmedString(const Json &object, std::string_view key);

} // namespace vantrel

namespace nlohmann {

template<> struct adl_serializer<QString>
{
    static void to_json(vantrel::Json &json, const QString &text);
    static void from_json(const vantrel::Json &json, QString &text);
};

// Date-times travel as ISO-8601 text in UTC with "Z".
template<> struct adl_serializer<QDateTime>
{
    static void to_json(vantrel::Json &json, const QDateTime &time);
    static void from_json(const vantrel::Json &json, QDateTime &time);
};

template<> struct adl_serializer<QStringList>
{
    static void to_json(vantrel::Json &json, const QStringList &list);
    static void from_json(const vantrel::Json &json, QStringList &list);
};

} // namespace nlohmann

// Every file that touches Json would otherwise compile its own copy of the value type,
// its containers and its writer; json_instances.cpp compiles them once for the program.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::detail::serializer<vantrel::Json>;
extern template class std::vector<vantrel::Json>;
