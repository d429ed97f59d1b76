/*
 * Turns JSON from peers into the values Guandan records hold, and back. Readers look a key up,
 * check the JSON type, then check the bounds; a wrong container or a count out of range throws,
 * while several single values fall back to a default. The map readers share readMap, which checks
 * the container once and passes each entry on as a pair of map and key, so the readers for plain
 * keys also serve as entry readers. The writers build their arrays and objects without checking
 * limits.
 */
#include "domain/guandan/guandan_json_reading.h"

#include "domain/core/record_json.h"
#include "domain/guandan/guandan_card.h"
#include "platform/errors.h"
#include "platform/iso_time.h"

#include <algorithm>

namespace vantrel::guandan_json {

namespace {

// A string_view need not end in a null character, so the size is passed along.
QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// A wrong type throws here, whereas objectOrNone treats it as nothing. The pointer leads into the
// caller's JSON and lasts no longer than that.
const Json *objectValueOrNone(const Json &object, std::string_view key)
{
    const Json *value = presentValue(object, key);
    if (value && !value->is_object()) {
        throw FormatError(QStringLiteral("Expected \"%1\" to be an object but found %2.")
                              .arg(keyText(key), QLatin1String(jsonTypeName(*value))));
    }
    return value;
}

// A JSON value's text form: a text as it stands, anything else as JSON text.
QString textForm(const Json &value)
{
    if (value.is_string())
        return fromUtf8String(value.get_ref<const std::string &>());
    // Dumping a text would add quotes and escapes, hence the separate branch above. The number 5
    // and the text "5" both come out as 5.
    return fromUtf8String(value.dump());
}

const Json &emptyObject()
{
    // Static, so the reference readNestedObject returns stays valid after the call.
    static const Json empty = Json::object();
    return empty;
}

} // namespace

void outOfRange(std::string_view key)
{
    throw FormatError(QStringLiteral("Guandan value \"%1\" is out of range.").arg(keyText(key)));
}

const Json *arrayOrNone(const Json &object, std::string_view key, qsizetype limit)
{
    // The limit is inclusive: with 64, an array of 64 passes and one of 65 throws.
    const Json *value = readOptionalArray(object, key);
    if (value && qsizetype(value->size()) > limit)
        outOfRange(key);
    return value;
}

bool readFlag(const Json &object, std::string_view key, bool fallback)
{
    return readOptionalBool(object, key).value_or(fallback);
}

qint64 readLenientInt(const Json *value)
{
    // A result of 0 can mean a real zero or a value that could not be read; callers cannot tell
    // them apart.
    return lenientInteger(value).value_or(0);
}

qint64 readLenientInt(const Json &object, std::string_view key)
{
    return readLenientInt(presentValue(object, key));
}

GuandanRank readRank(const Json &object, std::string_view key)
{
    return guandanRankFromWire(readStringOr(object, key));
}

std::optional<GuandanRank> readOptionalRank(const Json &object, std::string_view key)
{
    const Json *value = presentValue(object, key);
    // A value that is not text gives no rank here instead of an error.
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = fromUtf8String(value->get_ref<const std::string &>());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return guandanRankFromWire(text);
}

QDateTime readTime(const Json &object, std::string_view key)
{
    const auto text = readOptionalString(object, key);
    if (text) {
        if (const auto time = parseIso8601(*text))
            return *time;
    }
    // Each call takes the current time afresh, so reading the same JSON twice can give different
    // times.
    return QDateTime::currentDateTime();
}

const Json &readNestedObject(const Json &object, std::string_view key)
{
    const Json *value = objectValueOrNone(object, key);
    return value ? *value : emptyObject();
}

const Json *objectOrNone(const Json &object, std::string_view key)
{
    const Json *value = presentValue(object, key);
    return value && value->is_object() ? value : nullptr;
}

QList<GuandanCard> readCards(const Json &object, std::string_view key)
{
    // The limit applies to the raw array, before elements that are not objects are skipped.
    return readRecords<GuandanCard>(object, key, guandan_limits::cards, GuandanCard::fromJson);
}

QStringList readStringList(const Json &object, std::string_view key)
{
    QStringList texts;
    const Json *array = arrayOrNone(object, key, guandan_limits::participants);
    if (!array)
        return texts;
    for (const Json &element : *array) {
        // Elements that are not texts are dropped, so the list can be shorter than the array whose
        // length was checked.
        if (element.is_string())
            texts.append(fromUtf8String(element.get_ref<const std::string &>()));
    }
    return texts;
}

namespace {

// Each entry of the map under `key` read with `read(entryObject, key)`.
template<typename V, typename Read>
InsertionOrderedMap<V> readMap(const Json &object, std::string_view key, Read read)
{
    InsertionOrderedMap<V> map;
    const Json *value = objectValueOrNone(object, key);
    if (!value)
        return map;
    // Checked before any entry is read, so an oversized map costs no parsing.
    if (qsizetype(value->size()) > guandan_limits::participants)
        outOfRange(key);
    // A null hand still gets its key, with an empty list, because the entry reader treats null as
    // missing.
    for (auto it = value->begin(); it != value->end(); ++it)
        map.insert(fromUtf8String(it.key()), read(*value, std::string_view(it.key())));
    return map;
}

} // namespace

InsertionOrderedMap<QList<GuandanCard>> readHands(const Json &object, std::string_view key)
{
    return readMap<QList<GuandanCard>>(object, key, readCards);
}

InsertionOrderedMap<int> readIntMap(const Json &object, std::string_view key)
{
    return readMap<int>(object, key, [](const Json &map, std::string_view entry) {
        const qint64 value = readLenientInt(map, entry);
        // Clamped while still 64 bits wide, since a plain cast would not keep the value:
        // 3000000000 becomes 2147483647.
        return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
    });
}

InsertionOrderedMap<int> readCountMap(const Json &object, std::string_view key)
{
    // Captures the map's own key, so the error names the map and not the player. Unlike readIntMap
    // it rejects instead of clamping: 108 passes, 109 and -1 throw.
    return readMap<int>(object, key, [key](const Json &map, std::string_view entry) {
        const qint64 value = readLenientInt(map, entry);
        if (value < 0 || value > guandan_limits::cards)
            outOfRange(key);
        return int(value);
    });
}

InsertionOrderedMap<QString> readStringMap(const Json &object, std::string_view key)
{
    return readMap<QString>(object, key, [](const Json &map, std::string_view entry) {
        return textForm(map.at(entry));
    });
}

InsertionOrderedMap<QStringList> readHandVisibility(const Json &object, std::string_view key)
{
    return readMap<QStringList>(object, key, readStringList);
}

Json writeTime(const QDateTime &time)
{
    return formatIso8601(time);
}

Json writeCards(const QList<GuandanCard> &cards)
{
    Json array = Json::array();
    for (const auto &card : cards)
        array.push_back(card.toJson());
    return array;
}

Json writeHands(const InsertionOrderedMap<QList<GuandanCard>> &hands)
{
    Json object = Json::object();
    // An empty hand is written as an empty array, so its player stays in the map.
    for (const auto &[playerId, cards] : hands)
        object[toUtf8String(playerId)] = writeCards(cards);
    return object;
}

Json writeIntMap(const InsertionOrderedMap<int> &map)
{
    Json object = Json::object();
    for (const auto &[key, value] : map)
        object[toUtf8String(key)] = value;
    return object;
}

Json writeStringMap(const InsertionOrderedMap<QString> &map)
{
    Json object = Json::object();
    for (const auto &[key, value] : map)
        object[toUtf8String(key)] = value;
    return object;
}

Json writeHandVisibility(const InsertionOrderedMap<QStringList> &map)
{
    Json object = Json::object();
    for (const auto &[viewer, players] : map) {
        // Sorts a copy, as the map is const. Equal sets then give the same JSON whatever order the
        // players were added in.
        QStringList sorted = players;
        std::sort(sorted.begin(), sorted.end());
        object[toUtf8String(viewer)] = sorted;
    }
    return object;
}

} // namespace vantrel::guandan_json
