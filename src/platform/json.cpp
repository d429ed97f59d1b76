/*
 * Parses and writes JSON text and takes typed values out of parsed objects. A parse first scans
 * the text to estimate its memory and refuse deep nesting, shows the estimate to the caller's
 * callback if there is one, and only then builds values. Writing goes through one recursive
 * writer, whose indent and sort settings give the three output forms. Strings cross between UTF-16
 * and UTF-8 in a form that keeps unpaired surrogates, so both directions have to go through the
 * helpers here. The typed readers treat a null member like an absent one, and those that throw do
 * so with FormatError.
 */
#include "platform/json.h"

#include "platform/errors.h"
#include "platform/iso_time.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>

namespace vantrel {

namespace {

// What reading allocates for values, as measured in allocator blocks with
// their headers: a value in a list takes 16 bytes and an object's member 48,
// twice that with the room a grown list or object keeps; a list's or
// object's own block 32; a text value's string 48, and a text of more than
// 15 bytes (key or value) a block of its own besides: its bytes, which the
// text's length bounds, and 32 more at most.
constexpr qint64 slotBytes = 32;
constexpr qint64 memberBytes = 96;
constexpr qint64 containerBytes = 32;
constexpr qint64 textBytes = 48;
constexpr qint64 longTextBytes = 32;
constexpr std::size_t shortTextBytes = 15;

// jsonValueBytes without the limit: the estimate, or nothing when nested
// deeper than maxJsonDepth anywhere. Brackets and separators inside texts do
// not count; malformed text is left to the parser.
std::optional<qint64> estimateValueBytes(std::string_view text)
{
    // Whether the list or object open at each depth is an object.
    std::bitset<maxJsonDepth + 1> isObject;
    // Depth 0 is outside every bracket, which is why the bitset has one place more than the limit.
    // Worked example: [1,2] costs 32 for the value itself, 32 for the list block, 32 for the first
    // element and 32 at the comma, 128 in all.
    int depth = 0;
    // The next text is an object's key (held inside its member).
    bool keyNext = false;
    // The value itself, wherever it is held.
    qint64 cost = slotBytes;
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        const char c = *at++;
        switch (c) {
        case '"': {
            const char *const start = at;
            while (at < end) {
                const char d = *at++;
                // Skips the escaped character so that \" does not end the text; the check keeps a
                // backslash at the very end from stepping past the buffer.
                if (d == '\\')
                    at += at < end ? 1 : 0;
                else if (d == '"')
                    break;
            }
            // A key's string is already paid for by memberBytes at the colon, so {"a":"b"} adds 48
            // once, for "b" alone.
            if (!keyNext)
                cost += textBytes;
            if (std::size_t(at - start) > shortTextBytes + 1)
                cost += longTextBytes;
            keyNext = false;
            break;
        }
        case '[':
        case '{':
            // Checked before the bitset is indexed, so depth stays within its bounds.
            if (++depth > maxJsonDepth)
                return std::nullopt;
            isObject[std::size_t(depth)] = c == '{';
            // A list's first element, which has no separator before it.
            cost += containerBytes + (c == '[' ? slotBytes : 0);
            keyNext = c == '{';
            break;
        case ']':
        case '}':
            // A stray closing bracket stays at depth 0 instead of giving a negative index. The
            // flag of the enclosing level is still set from when it was opened, so commas after a
            // nested value are counted for the right container.
            depth = std::max(depth - 1, 0);
            keyNext = false;
            break;
        case ':':
            cost += memberBytes;
            keyNext = false;
            break;
        // A comma in an object announces a key, whose cost comes with its colon; in a list it
        // announces one more element.
        case ',':
            if (isObject[std::size_t(depth)])
                keyNext = true;
            else
                cost += slotBytes;
            break;
        default:
            break;
        }
    }
    return cost;
}

// True when a high surrogate has no low one right after it, or a low one has no high one before
// it. A proper pair is stepped over as a whole, so its low half is not mistaken for a lone one.
bool hasUnpairedSurrogate(const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            return true;
        }
        if (c.isLowSurrogate())
            return true;
    }
    return false;
}

// Surrogate values are not refused: they take the three-byte branch, so a lone U+D800 becomes ED
// A0 80. This is the generalized form that decodeAt reads back. An ordinary case: U+00E9 becomes
// C3 A9.
void appendCodePoint(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one (generalized) UTF-8 sequence at `i`; gives U+FFFD for bad bytes.
char32_t decodeAt(std::string_view s, size_t &i)
{
    // `i` must be inside the text on entry. Each path moves it forward by at least one, which is
    // what ends the callers' loops.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int length = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text uses up its first byte only; the bytes after it
    // are then decoded on their own.
    if (i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        // Again only the first byte is skipped, because the byte that broke the sequence may start
        // a good character: C3 41 gives U+FFFD and then "A".
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += length;
    return cp;
}

// Writes a quoted JSON text from generalized UTF-8. Characters beyond ASCII stay as they are
// instead of being escaped, except unpaired surrogates, which plain UTF-8 cannot hold.
void writeString(std::string &out, std::string_view s)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            switch (b) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (b < 0x20) {
                    out += "\\u00";
                    out += hex[b >> 4];
                    out += hex[b & 0xF];
                } else {
                    out += char(b);
                }
            }
            ++i;
            continue;
        }
        const size_t start = i;
        const char32_t cp = decodeAt(s, i);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An unpaired surrogate held in generalized UTF-8.
            out += "\\u";
            out += hex[(cp >> 12) & 0xF];
            out += hex[(cp >> 8) & 0xF];
            out += hex[(cp >> 4) & 0xF];
            out += hex[cp & 0xF];
        } else if (cp == 0xFFFD && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) {
            appendCodePoint(out, 0xFFFD);
        } else {
            out.append(s.substr(start, i - start));
        }
    }
    out += '"';
}

void writeNumber(std::string &out, const Json &value)
{
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // JSON has no NaN or infinity; encoders write null for them.
        if (!std::isfinite(d)) {
            out += "null";
            return;
        }
    }
    // Integers and finite reals use the library's own number text, so 1.0 keeps its fraction and
    // reads back as a real number.
    out += value.dump();
}

// Orders keys by UTF-16 code units, which differs from byte order beyond U+FFFF: U+1F600 starts
// with the unit D83D and so comes before U+FF5E, while its UTF-8 bytes would put it after.
// Changing this changes canonicalJson's output.
bool utf16Less(const std::string &a, const std::string &b)
{
    return fromUtf8String(a) < fromUtf8String(b);
}

// Appends one value and recurses into its children. `depth` is the level of the value itself: its
// children are indented one level more and its closing bracket returns to `depth`. With an indent
// of 2, [1] becomes a bracket, a line with two blanks and 1, and a line with the closing bracket.
void writeValue(std::string &out, const Json &value, int indent, int depth, bool sortKeys)
{
    const auto newline = [&](int level) {
        if (indent <= 0)
            return;
        out += '\n';
        out.append(size_t(indent) * size_t(level), ' ');
    };
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += "null";
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        writeNumber(out, value);
        return;
    case Json::value_t::string:
        writeString(out, value.get_ref<const std::string &>());
        return;
    case Json::value_t::binary:
        // Binary bytes are written as if they were text, so bytes that are not UTF-8 come out as
        // U+FFFD.
        writeString(out, std::string(value.get_binary().begin(), value.get_binary().end()));
        return;
    case Json::value_t::array: {
        // Empty lists and objects return early, which keeps them on one line in indented output
        // too.
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto &element : value) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            writeValue(out, element, indent, depth + 1, sortKeys);
        }
        newline(depth);
        out += ']';
        return;
    }
    case Json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        // Sorting works on pointers to the members, so nothing is copied and the value itself
        // keeps its order. The pointers stay good because the value is const here and is not
        // changed while writing.
        std::vector<const Json::object_t::value_type *> entries;
        entries.reserve(value.size());
        for (const auto &entry : value.get_ref<const Json::object_t &>())
            entries.push_back(&entry);
        if (sortKeys) {
            std::stable_sort(entries.begin(), entries.end(),
                             [](auto *a, auto *b) { return utf16Less(a->first, b->first); });
        }
        out += '{';
        bool first = true;
        for (const auto *entry : entries) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            writeString(out, entry->first);
            out += indent > 0 ? ": " : ":";
            writeValue(out, entry->second, indent, depth + 1, sortKeys);
        }
        newline(depth);
        out += '}';
        return;
    }
    }
}

QByteArray write(const Json &value, int indent, bool sortKeys)
{
    std::string out;
    writeValue(out, value, indent, 0, sortKeys);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// A null value is reported as missing, the same as no value at all; another type is named in the
// message. Not returning lets callers end on this call without a return statement.
[[noreturn]] void failKey(std::string_view key, const char *expected, const Json *found)
{
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    if (!found || found->is_null())
        throw FormatError(QStringLiteral("Missing required key \"%1\".").arg(name));
    throw FormatError(QStringLiteral("Expected \"%1\" to be %2 but found %3.")
                          .arg(name, QLatin1String(expected), QLatin1String(jsonTypeName(*found))));
}

} // namespace

// The typed readers' lookup: `object` must be an object.
static const Json *findInObject(const Json &object, std::string_view key)
{
    // A wrong container is reported as such and not as a missing key. The pointer returned further
    // down leads into `object` and lasts only as long as that member does.
    if (!object.is_object())
        throw FormatError(QStringLiteral("Expected a JSON object but found %1.")
                              .arg(QLatin1String(jsonTypeName(object))));
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string toUtf8String(const QString &text)
{
    // The usual case is left to Qt. Its conversion would replace an unpaired surrogate, so texts
    // holding one take the loop below.
    if (!hasUnpairedSurrogate(text))
        return text.toStdString();
    std::string out;
    // Three bytes are the most one UTF-16 unit needs; a pair takes four bytes for two units, so
    // the buffer does not grow.
    out.reserve(size_t(text.size()) * 3);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            appendCodePoint(out, QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else {
            appendCodePoint(out, c);
        }
    }
    return out;
}

// The reverse of toUtf8String: a surrogate sequence becomes a single UTF-16 unit again, so text
// with unpaired surrogates survives the round trip.
QString fromUtf8String(std::string_view text)
{
    // Fast path: no generalized surrogate sequence (ED A0..BF ..) present.
    bool generalized = false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        // In ordinary UTF-8, ED is followed by 80 to 9F at most (up to U+D7FF); A0 and above after
        // it encode surrogates, which Qt's decoder would replace.
        if (static_cast<unsigned char>(text[i]) == 0xED &&
            static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
            generalized = true;
            break;
        }
    }
    if (!generalized)
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    QString out;
    out.reserve(qsizetype(text.size()));
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = decodeAt(text, i);
        // Code points past U+FFFF need two units; everything else, lone surrogates included, fits
        // in one.
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
    }
    return out;
}

// Works from the text alone, before a value is allocated. Exceeding either limit throws
// FormatError; the second message gives the size of the text, not the estimate.
qint64 jsonValueBytes(std::string_view text)
{
    const std::optional<qint64> cost = estimateValueBytes(text);
    if (!cost)
        throw FormatError(
            QStringLiteral("Invalid JSON: nested deeper than %1 levels.").arg(maxJsonDepth));
    if (*cost > maxJsonValueBytes)
        throw FormatError(
            QStringLiteral("Invalid JSON: too many values (%1 bytes of text).").arg(text.size()));
    return *cost;
}

Json parseJson(std::string_view text)
{
    return parseJson(text, {});
}

// The order matters: the limits are checked first, then `reserve` hears the estimate and can still
// stop the parse by throwing, and only then are values allocated. The call is outside the try
// block, so its exception reaches the caller unchanged.
Json parseJson(std::string_view text, const std::function<void(qint64)> &reserve)
{
    const qint64 valueBytes = jsonValueBytes(text);
    if (reserve)
        reserve(valueBytes);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &error) {
        // Turns the library's exception into FormatError, so callers need not know the library's
        // own error types. Text left over after the value counts as an error too.
        throw FormatError(QStringLiteral("Invalid JSON: %1").arg(QString::fromUtf8(error.what())));
    }
}

Json parseJson(const QByteArray &text)
{
    // The view borrows the array's bytes without copying them and takes its length from the array,
    // not from a terminating zero.
    return parseJson(std::string_view(text.constData(), size_t(text.size())));
}

Json parseJson(const QByteArray &text, const std::function<void(qint64)> &reserve)
{
    return parseJson(std::string_view(text.constData(), size_t(text.size())), reserve);
}

// Members keep the order in which the object iterates.
QByteArray compactJson(const Json &value)
{
    return write(value, 0, false);
}
QByteArray indentedJson(const Json &value)
{
    return write(value, 2, false);
}
// Objects are sorted at each level while lists keep their order, so {"b":1,"a":2} and
// {"a":2,"b":1} both give {"a":2,"b":1}.
QByteArray canonicalJson(const Json &value)
{
    return write(value, 0, true);
}

// The names carry their article because they are put straight into messages of the form "but found
// a string". They are literals, so the pointer stays valid.
const char *jsonTypeName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a real number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return "an unknown value";
    }
}

// The forgiving lookup: a value that is not an object simply has no keys, where findInObject
// throws. A member that is null is still found and returned.
const Json *findKey(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Hands back its own argument, so calls can be chained; the reference is good only while `value`
// lives.
const Json &requireObject(const Json &value, std::string_view what)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("Expected %1 to be an object but found %2.")
                              .arg(QString::fromUtf8(what.data(), qsizetype(what.size())),
                                   QLatin1String(jsonTypeName(value))));
    }
    return value;
}

QString readString(const Json &object, std::string_view key)
{
    const Json *v = findInObject(object, key);
    if (!v || !v->is_string())
        failKey(key, "a string", v);
    return fromUtf8String(v->get_ref<const std::string &>());
}

std::optional<QString> readOptionalString(const Json &object, std::string_view key)
{
    const Json *v = findInObject(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        failKey(key, "a string", v);
    return fromUtf8String(v->get_ref<const std::string &>());
}

// The optional reader has already thrown for a wrong type, so an empty result means absent or null
// and failKey reports a missing key. The other required readers built on an optional one work the
// same way.
qint64 readInt(const Json &object, std::string_view key)
{
    const auto value = readOptionalInt(object, key);
    if (!value)
        failKey(key, "an integer", findInObject(object, key));
    return *value;
}

std::optional<qint64> readOptionalInt(const Json &object, std::string_view key)
{
    const Json *v = findInObject(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    // True for signed and unsigned integers but not for reals, so 1.0 is refused. Unsigned values
    // above the signed maximum, such as 9223372036854775808, are refused before the conversion
    // could wrap them.
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() &&
            v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            failKey(key, "an integer in range", v);
        return v->get<qint64>();
    }
    failKey(key, "an integer", v);
}

double readNumber(const Json &object, std::string_view key)
{
    const auto value = readOptionalNumber(object, key);
    if (!value)
        failKey(key, "a number", findInObject(object, key));
    return *value;
}

// Integers are accepted as well; beyond 2^53 the conversion to double may round them.
std::optional<double> readOptionalNumber(const Json &object, std::string_view key)
{
    const Json *v = findInObject(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        failKey(key, "a number", v);
    return v->get<double>();
}

bool readBool(const Json &object, std::string_view key)
{
    const auto value = readOptionalBool(object, key);
    if (!value)
        failKey(key, "a boolean", findInObject(object, key));
    return *value;
}

std::optional<bool> readOptionalBool(const Json &object, std::string_view key)
{
    const Json *v = findInObject(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_boolean())
        failKey(key, "a boolean", v);
    return v->get<bool>();
}

QDateTime readDateTime(const Json &object, std::string_view key)
{
    const auto value = readOptionalDateTime(object, key);
    if (!value)
        failKey(key, "a date-time", findInObject(object, key));
    return *value;
}

std::optional<QDateTime> readOptionalDateTime(const Json &object, std::string_view key)
{
    const auto text = readOptionalString(object, key);
    if (!text)
        return std::nullopt;
    // An empty or unreadable text is an error here, not an absent value; only a missing or null
    // member gives nothing.
    auto time = parseIso8601(*text);
    if (!time) {
        throw FormatError(QStringLiteral("Invalid date-time for \"%1\": %2")
                              .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), *text));
    }
    return time;
}

const Json &readObject(const Json &object, std::string_view key)
{
    const Json *v = readOptionalObject(object, key);
    if (!v)
        failKey(key, "an object", findInObject(object, key));
    return *v;
}

// Returns a pointer into `object`, not a copy, so the caller must keep the parent alive and
// unchanged while using it.
const Json *readOptionalObject(const Json &object, std::string_view key)
{
    const Json *v = findInObject(object, key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_object())
        failKey(key, "an object", v);
    return v;
}

const Json &readArray(const Json &object, std::string_view key)
{
    const Json *v = readOptionalArray(object, key);
    if (!v)
        failKey(key, "a list", findInObject(object, key));
    return *v;
}

const Json *readOptionalArray(const Json &object, std::string_view key)
{
    const Json *v = findInObject(object, key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_array())
        failKey(key, "a list", v);
    return v;
}

// The fallback stands in for an absent or null member only: an empty string is returned as it is,
// and a wrong type still throws.
QString readStringOr(const Json &object, std::string_view key, const QString &fallback)
{
    return readOptionalString(object, key).value_or(fallback);
}

// Applies the rules of readOptionalInt to a bare value, but answers with nothing instead of
// throwing.
std::optional<qint64> asInt64(const Json &value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    if (value.is_number_unsigned() &&
        value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value.get<qint64>();
}

// Checking for an object first keeps findInObject from throwing, so a wrong container, a wrong
// type and a blank text all give nothing. "  a b " gives "a b".
std::optional<QString> readTrimmedString(const Json &object, std::string_view key)
{
    const Json *value = object.is_object() ? findInObject(object, key) : nullptr;
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = fromUtf8String(value->get_ref<const std::string &>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QStringList> readOptionalStringList(const Json &object, std::string_view key)
{
    const Json *list = readOptionalArray(object, key);
    if (!list)
        return std::nullopt;
    QStringList out;
    out.reserve(qsizetype(list->size()));
    for (const auto &element : *list) {
        // One element of another type rejects the whole list: a number among the strings gives "to
        // be a list of strings but found an integer". An empty list is returned as an empty list,
        // not as nothing.
        if (!element.is_string())
            failKey(key, "a list of strings", &element);
        out.append(fromUtf8String(element.get_ref<const std::string &>()));
    }
    return out;
}

} // namespace vantrel

namespace nlohmann {

// Goes through toUtf8String so that assigning a QString to a Json keeps unpaired surrogates.
void adl_serializer<QString>::to_json(vantrel::Json &json, const QString &text)
{
    json = vantrel::toUtf8String(text);
}

void adl_serializer<QString>::from_json(const vantrel::Json &json, QString &text)
{
    if (!json.is_string()) {
        throw vantrel::FormatError(QStringLiteral("Expected a string but found %1.")
                                       .arg(QLatin1String(vantrel::jsonTypeName(json))));
    }
    text = vantrel::fromUtf8String(json.get_ref<const std::string &>());
}

void adl_serializer<QDateTime>::to_json(vantrel::Json &json, const QDateTime &time)
{
    json = vantrel::toUtf8String(vantrel::formatIso8601(time));
}

void adl_serializer<QDateTime>::from_json(const vantrel::Json &json, QDateTime &time)
{
    // Reads through the QString serializer, so a value that is not a string fails with that one's
    // message. `time` is assigned only after parsing succeeds and is otherwise left as it was.
    QString text;
    adl_serializer<QString>::from_json(json, text);
    auto parsed = vantrel::parseIso8601(text);
    if (!parsed)
        throw vantrel::FormatError(QStringLiteral("Invalid date-time: ") + text);
    time = *parsed;
}

void adl_serializer<QStringList>::to_json(vantrel::Json &json, const QStringList &list)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    json = vantrel::Json::array();
    for (const auto &item : list)
        json.push_back(vantrel::toUtf8String(item));
}

void adl_serializer<QStringList>::from_json(const vantrel::Json &json, QStringList &list)
{
    if (!json.is_array())
        throw vantrel::FormatError(QStringLiteral("Expected a list of strings."));
    // Old contents are dropped before reading. If an element is not a string, the QString
    // serializer throws and `list` is left holding the elements read before it.
    list.clear();
    for (const auto &item : json)
        list.append(item.get<QString>());
}

} // namespace nlohmann
