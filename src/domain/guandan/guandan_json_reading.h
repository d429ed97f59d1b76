// The readers and writers every Guandan record and event uses. Missing keys
// and nulls take fixed defaults and unknown wire names the enumeration's
// fallback, but a present value of the wrong JSON type fails the whole read
// with a FormatError. Counts and list sizes from peers are bounded here: a
// value out of range fails the read as malformed.
#pragma once

#include "domain/guandan/guandan_enums.h"
#include "platform/insertion_ordered_map.h"
#include "platform/json.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>
#include <string_view>

namespace vantrel {

struct GuandanCard;

namespace guandan_limits {
// Two decks: no list of cards, hand or count holds more.
inline constexpr qsizetype cards = 108;
// Participants of one table, and the entries of any map keyed by them.
inline constexpr qsizetype participants = 64;
// Plays lying on the table in one round.
inline constexpr qsizetype playedTurns = 512;
// Public actions of one round kept for replay.
inline constexpr qsizetype historyEntries = 2048;
inline constexpr qsizetype roundArchives = 1024;
// Event sequences stay far below what overflows when the next is made.
inline constexpr qint64 sequence = 1'000'000'000'000;
} // namespace guandan_limits

namespace guandan_json {

// Texts are read with the platform's readStringOr and readOptionalString.
// A boolean, the fallback when missing or null.
bool readFlag(const Json &object, std::string_view key, bool fallback = false);
// An integer as it is; a text holding a decimal integer parsed; else 0.
qint64 readLenientInt(const Json *value);
qint64 readLenientInt(const Json &object, std::string_view key);
GuandanRank readRank(const Json &object, std::string_view key);
// A non-blank text read as a rank (the untrimmed text); anything else none.
std::optional<GuandanRank> readOptionalRank(const Json &object, std::string_view key);
// An ISO-8601 text; missing or unparsable: now.
QDateTime readTime(const Json &object, std::string_view key);

// The object under `key`; the empty object when missing or null.
const Json &readNestedObject(const Json &object, std::string_view key);
// The object under `key`, or nothing for any other value.
const Json *objectOrNone(const Json &object, std::string_view key);

QList<GuandanCard> readCards(const Json &object, std::string_view key);
QStringList readStringList(const Json &object, std::string_view key);
InsertionOrderedMap<QList<GuandanCard>> readHands(const Json &object, std::string_view key);
InsertionOrderedMap<int> readIntMap(const Json &object, std::string_view key);
// Hand counts: each within 0..108.
InsertionOrderedMap<int> readCountMap(const Json &object, std::string_view key);
InsertionOrderedMap<QString> readStringMap(const Json &object, std::string_view key);
InsertionOrderedMap<QStringList> readHandVisibility(const Json &object, std::string_view key);

// The array under `key` (empty when missing or null), at most `limit` long;
// elements that are not objects are skipped, the others read with `read`.
template<typename Record, typename Read>
QList<Record> readRecords(const Json &object, std::string_view key, qsizetype limit, Read read);

Json writeTime(const QDateTime &time);
Json writeCards(const QList<GuandanCard> &cards);
Json writeHands(const InsertionOrderedMap<QList<GuandanCard>> &hands);
Json writeIntMap(const InsertionOrderedMap<int> &map);
Json writeStringMap(const InsertionOrderedMap<QString> &map);
// Each viewer's set as an array sorted ascending.
Json writeHandVisibility(const InsertionOrderedMap<QStringList> &map);

// Throws the FormatError of a value out of range.
[[noreturn]] void outOfRange(std::string_view key);
const Json *arrayOrNone(const Json &object, std::string_view key, qsizetype limit);

template<typename Record, typename Read>
QList<Record> readRecords(const Json &object, std::string_view key, qsizetype limit, Read read)
{
    QList<Record> records;
    const Json *array = arrayOrNone(object, key, limit);
    if (!array)
        return records;
    for (const Json &element : *array) {
        if (element.is_object())
            records.append(read(element));
    }
    return records;
}

} // namespace guandan_json
} // namespace vantrel
