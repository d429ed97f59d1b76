/*
 * Reads and writes a whole round as one nested JSON object, leaving the content of the summary,
 * participants and entries to their own fromJson and toJson.
 */
#include "domain/guandan/guandan_round_archive.h"

#include "domain/guandan/guandan_json_reading.h"

namespace vantrel {

using namespace guandan_json;

GuandanRoundArchive GuandanRoundArchive::fromJson(const Json &json)
{
    GuandanRoundArchive archive;
    archive.summary = GuandanRoundSummary::fromJson(readNestedObject(json, "summary"));
    // Each list is read with its own limit from guandan_limits, passed together with the element's
    // reader.
    archive.participants = readRecords<GuandanParticipant>(
        json, "participants", guandan_limits::participants, GuandanParticipant::fromJson);
    archive.entries = readRecords<GuandanRoundHistoryEntry>(
        json, "entries", guandan_limits::historyEntries, GuandanRoundHistoryEntry::fromJson);
    return archive;
}

Json GuandanRoundArchive::toJson() const
{
    Json json = Json::object();
    json["summary"] = summary.toJson();
    Json people = Json::array();
    // List order is kept, and an empty list still gives an empty array, so the key is present
    // either way.
    for (const auto &participant : participants)
        people.push_back(participant.toJson());
    json["participants"] = std::move(people);
    Json history = Json::array();
    for (const auto &entry : entries)
        history.push_back(entry.toJson());
    json["entries"] = std::move(history);
    return json;
}

} // namespace vantrel
