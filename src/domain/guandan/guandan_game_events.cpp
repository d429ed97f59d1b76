/*
 * Gives each event type its own JSON keys, and cuts deals and snapshots down to what one viewer
 * may see. Every readOwnKeys has a writeOwnKeys with the same keys, so a field added to one must
 * be added to the other. Reading fills a freshly made event after its base fields; fallbacks and
 * limits are applied there, not when writing. Optional texts and many maps are left out of the
 * JSON when absent or empty. The publicFor overrides work on copies, because the original is
 * shared and must not change.
 */
#include "domain/guandan/guandan_game_events.h"

#include "domain/core/record_json.h"
#include "domain/guandan/guandan_json_reading.h"
#include "platform/json.h"

namespace vantrel {

using namespace guandan_json;

namespace {

const QString defaultTitle = QString::fromLatin1(guandanDefaultRoomTitle);
const QString defaultAlgorithm = QString::fromLatin1(guandanDealSeedAlgorithm);

Json participantsJson(const QList<GuandanParticipant> &participants)
{
    // Starts as an array on purpose: a default Json is null, and an empty list would then be
    // written as null instead of [].
    Json array = Json::array();
    for (const auto &participant : participants)
        array.push_back(participant.toJson());
    return array;
}

QList<GuandanParticipant> readParticipants(const Json &json, std::string_view key)
{
    // The limit bounds how many participants one event may carry, and applies to both event types
    // that read this list.
    return readRecords<GuandanParticipant>(json, key, guandan_limits::participants,
                                           GuandanParticipant::fromJson);
}

void putOptional(Json &json, const char *key, const std::optional<QString> &value)
{
    // Tests presence, not content: an empty text that is present is still written, while an absent
    // one leaves no key at all.
    if (value)
        json[key] = *value;
}

void putMapIfAny(Json &json, const char *key, const GuandanTextMap &map)
{
    // An empty map leaves no key, so on the wire it cannot be told from a missing one.
    if (!map.isEmpty())
        json[key] = writeStringMap(map);
}

// The hands the viewer may see, in the event's order.
GuandanHands keptHands(const GuandanHands &hands, const std::optional<QString> &playerId,
                       const QStringList &visible)
{
    GuandanHands kept;
    for (const auto &[owner, cards] : hands) {
        // An empty playerId equals no owner, so a viewer without a player sees only the hands
        // listed in visible. An owner matching both tests is still inserted once.
        if (owner == playerId || visible.contains(owner))
            kept.insert(owner, cards);
    }
    return kept;
}

} // namespace

void GuandanRoomCreatedEvent::readOwnKeys(const Json &json)
{
    title = readStringOr(json, "title", defaultTitle);
    host = GuandanParticipant::fromJson(readNestedObject(json, "host"));
    levelRank = readRank(json, "levelRank");
    // The value is passed on as a pointer that may be null, so the choice of defaults stays in the
    // settings record and is the same for the three event types that carry it.
    assistSettings =
        GuandanRoomAssistSettings::fromValueOrDefaults(presentValue(json, "assistSettings"));
}

void GuandanRoomCreatedEvent::writeOwnKeys(Json &json) const
{
    json["title"] = title;
    json["host"] = host.toJson();
    json["levelRank"] = toWire(levelRank);
    json["assistSettings"] = assistSettings.toJson();
}

void GuandanPlayerJoinedEvent::readOwnKeys(const Json &json)
{
    participant = GuandanParticipant::fromJson(readNestedObject(json, "participant"));
}

void GuandanPlayerJoinedEvent::writeOwnKeys(Json &json) const
{
    json["participant"] = participant.toJson();
}

void GuandanPlayerLeftEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
}

void GuandanPlayerLeftEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
}

void GuandanSeatChangedEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
    const Json *value = presentValue(json, "seat");
    std::optional<GuandanSeat> read;
    // The string test must come before get_ref, which throws on another JSON type. A seat that is
    // missing, not a string or unknown is read as south: "North" with a capital gives south,
    // because names match exactly.
    if (value && value->is_string())
        read = guandanSeatFromWire(fromUtf8String(value->get_ref<const std::string &>()));
    seat = read.value_or(GuandanSeat::south);
}

void GuandanSeatChangedEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
    json["seat"] = toWire(seat);
}

void GuandanTeamsAssignedEvent::readOwnKeys(const Json &json)
{
    participants = readParticipants(json, "participants");
}

void GuandanTeamsAssignedEvent::writeOwnKeys(Json &json) const
{
    json["participants"] = participantsJson(participants);
}

void GuandanPlayerReadyEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
    isReady = readFlag(json, "isReady");
}

void GuandanPlayerReadyEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
    json["isReady"] = isReady;
}

void GuandanDealSeedCommitEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
    roundId = readStringOr(json, "roundId");
    commitment = readStringOr(json, "commitment");
    // A missing label is filled in with the current algorithm, so it is written out explicitly the
    // next time the event is sent.
    algorithm = readStringOr(json, "algorithm", defaultAlgorithm);
}

void GuandanDealSeedCommitEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
    json["roundId"] = roundId;
    json["commitment"] = commitment;
    json["algorithm"] = algorithm;
}

void GuandanDealSeedRevealEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
    roundId = readStringOr(json, "roundId");
    nonce = readStringOr(json, "nonce");
    algorithm = readStringOr(json, "algorithm", defaultAlgorithm);
}

void GuandanDealSeedRevealEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
    json["roundId"] = roundId;
    json["nonce"] = nonce;
    json["algorithm"] = algorithm;
}

void GuandanRoomSettingsChangedEvent::readOwnKeys(const Json &json)
{
    assistSettings =
        GuandanRoomAssistSettings::fromValueOrDefaults(presentValue(json, "assistSettings"));
    // Unlike in the room-created event, a missing title gets no default here: the field stays
    // empty, which keeps "no title given" distinct from a title.
    title = readOptionalString(json, "title");
}

void GuandanRoomSettingsChangedEvent::writeOwnKeys(Json &json) const
{
    json["assistSettings"] = assistSettings.toJson();
    putOptional(json, "title", title);
}

void GuandanHandVisibilityEvent::readOwnKeys(const Json &json)
{
    ownerPlayerId = readStringOr(json, "ownerPlayerId");
    viewerParticipantId = readStringOr(json, "viewerParticipantId");
    isVisible = readFlag(json, "isVisible");
}

void GuandanHandVisibilityEvent::writeOwnKeys(Json &json) const
{
    json["ownerPlayerId"] = ownerPlayerId;
    json["viewerParticipantId"] = viewerParticipantId;
    json["isVisible"] = isVisible;
}

GuandanEventPtr GuandanDealEvent::publicFor(const GuandanEventViewer &viewer) const
{
    // The viewer's own hand is matched by player id, and the other hands by the list of players
    // who showed theirs.
    GuandanHands kept = keptHands(handsByPlayerId, viewer.playerId, viewer.visiblePlayerIds);
    // Filtering only removes hands, so equal sizes mean nothing was hidden and the shared event
    // can be returned without copying. With four hands and a viewer who may see two, the sizes are
    // 2 and 4 and a copy is made.
    if (kept.size() == handsByPlayerId.size())
        return shared_from_this();
    // The copy is a separate object with its own ownership, so replacing its hands leaves the
    // event in the log untouched. Its hand counts are kept, so the viewer still learns how many
    // cards each player holds.
    auto cut = std::make_shared<GuandanDealEvent>(*this);
    cut->handsByPlayerId = std::move(kept);
    return cut;
}

void GuandanDealEvent::readOwnKeys(const Json &json)
{
    dealerPlayerId = readStringOr(json, "dealerPlayerId");
    currentTurnPlayerId = readStringOr(json, "currentTurnPlayerId");
    handsByPlayerId = readHands(json, "handsByPlayerId");
    // Counts are read as their own map and not derived from the hands, because a cut event carries
    // fewer hands than counts.
    handCountsByPlayerId = readCountMap(json, "handCountsByPlayerId");
    levelRank = readRank(json, "levelRank");
    roundId = readOptionalString(json, "roundId");
    seedCommitmentsByPlayerId = readStringMap(json, "seedCommitmentsByPlayerId");
    seedRevealsByPlayerId = readStringMap(json, "seedRevealsByPlayerId");
    seedHash = readOptionalString(json, "seedHash");
    tributeFromPlayerId = readOptionalString(json, "tributeFromPlayerId");
    tributeToPlayerId = readOptionalString(json, "tributeToPlayerId");
    tributeTargetsByPlayerId = readStringMap(json, "tributeTargetsByPlayerId");
}

void GuandanDealEvent::writeOwnKeys(Json &json) const
{
    json["dealerPlayerId"] = dealerPlayerId;
    json["currentTurnPlayerId"] = currentTurnPlayerId;
    // Written even when empty, unlike the hands at the end, which are dropped once no hand is left
    // to show.
    json["handCountsByPlayerId"] = writeIntMap(handCountsByPlayerId);
    json["levelRank"] = toWire(levelRank);
    putOptional(json, "roundId", roundId);
    putMapIfAny(json, "seedCommitmentsByPlayerId", seedCommitmentsByPlayerId);
    putMapIfAny(json, "seedRevealsByPlayerId", seedRevealsByPlayerId);
    putOptional(json, "seedHash", seedHash);
    putOptional(json, "tributeFromPlayerId", tributeFromPlayerId);
    putOptional(json, "tributeToPlayerId", tributeToPlayerId);
    putMapIfAny(json, "tributeTargetsByPlayerId", tributeTargetsByPlayerId);
    if (!handsByPlayerId.isEmpty())
        json["handsByPlayerId"] = writeHands(handsByPlayerId);
}

void GuandanPlayEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
    cards = readCards(json, "cards");
    pattern = readStringOr(json, "pattern");
    primaryRank = readOptionalRank(json, "primaryRank");
    nextPlayerId = readOptionalString(json, "nextPlayerId");
}

void GuandanPlayEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
    json["cards"] = writeCards(cards);
    json["pattern"] = pattern;
    // Without a primary rank the key is left out, since any rank written, even "2", would name a
    // real one.
    if (primaryRank)
        json["primaryRank"] = toWire(*primaryRank);
    putOptional(json, "nextPlayerId", nextPlayerId);
}

void GuandanPassEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
    nextPlayerId = readOptionalString(json, "nextPlayerId");
}

void GuandanPassEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
    putOptional(json, "nextPlayerId", nextPlayerId);
}

template<GuandanGameEventType Type>
void GuandanCardExchangeEvent<Type>::readOwnKeys(const Json &json)
{
    fromPlayerId = readStringOr(json, "fromPlayerId");
    toPlayerId = readStringOr(json, "toPlayerId");
    card = GuandanCard::fromJson(readNestedObject(json, "card"));
    // The fallback comes from the class itself, so tribute and return events share this reader
    // while each supplies its own default reason.
    reason = readStringOr(json, "reason", defaultReason());
}

template<GuandanGameEventType Type>
void GuandanCardExchangeEvent<Type>::writeOwnKeys(Json &json) const
{
    json["fromPlayerId"] = fromPlayerId;
    json["toPlayerId"] = toPlayerId;
    json["card"] = card.toJson();
    json["reason"] = reason;
}

// The member bodies are defined in this source file, so other sources can link only against the
// instances named here. A further exchange type needs its own line.
template class GuandanCardExchangeEvent<GuandanGameEventType::tribute>;
template class GuandanCardExchangeEvent<GuandanGameEventType::cardReturn>;

void GuandanBanterEvent::readOwnKeys(const Json &json)
{
    playerId = readStringOr(json, "playerId");
    phraseId = readStringOr(json, "phraseId");
}

void GuandanBanterEvent::writeOwnKeys(Json &json) const
{
    json["playerId"] = playerId;
    json["phraseId"] = phraseId;
}

std::optional<int> GuandanScoreEvent::roundNumber() const
{
    // The summary takes precedence: if it says round 3, the result is 3 whatever the archive
    // holds. The archive is asked only when there is no summary, and with neither there is no
    // number.
    if (roundSummary)
        return roundSummary->roundNumber;
    if (roundArchive)
        return roundArchive->summary.roundNumber;
    return std::nullopt;
}

void GuandanScoreEvent::readOwnKeys(const Json &json)
{
    teamScores = readIntMap(json, "teamScores");
    nextLevelRank = readRank(json, "nextLevelRank");
    winningTeamId = readOptionalString(json, "winningTeamId");
    // A missing summary or archive leaves the field as it was instead of clearing it, so this must
    // run on a new event, as readEvent makes it.
    if (const Json *summary = objectOrNone(json, "roundSummary"))
        roundSummary = GuandanRoundSummary::fromJson(*summary);
    if (const Json *archive = objectOrNone(json, "roundArchive"))
        roundArchive = GuandanRoundArchive::fromJson(*archive);
}

void GuandanScoreEvent::writeOwnKeys(Json &json) const
{
    json["teamScores"] = writeIntMap(teamScores);
    json["nextLevelRank"] = toWire(nextLevelRank);
    putOptional(json, "winningTeamId", winningTeamId);
    if (roundSummary)
        json["roundSummary"] = roundSummary->toJson();
    if (roundArchive)
        json["roundArchive"] = roundArchive->toJson();
}

GuandanEventPtr GuandanSnapshotEvent::publicFor(const GuandanEventViewer &viewer) const
{
    // A working copy, because grants stored in the snapshot are added to those the caller passed
    // in.
    QStringList visible = viewer.visiblePlayerIds;
    // Grants are looked up by participant id, not player id, so a viewer who is not a player can
    // have them too. The pointer stays null when the viewer has no participant id or no entry.
    const QStringList *granted =
        viewer.participantId ? handVisibilityByViewerId.find(*viewer.participantId) : nullptr;
    if (granted) {
        for (const auto &owner : *granted) {
            // Adds only owners not yet listed: a caller's list of a and a grant of a and b give a,
            // b.
            if (!visible.contains(owner))
                visible.append(owner);
        }
    }
    // Always copies, even if no hand is dropped, because the visibility map has to be narrowed as
    // well.
    auto cut = std::make_shared<GuandanSnapshotEvent>(*this);
    cut->handsByPlayerId = keptHands(handsByPlayerId, viewer.playerId, visible);
    // Clears the copy's map only. The granted pointer refers to this event's own map, so it is
    // still valid for the insert below.
    cut->handVisibilityByViewerId.clear();
    // The viewer gets back just its own entry, and so does not learn who showed a hand to whom
    // elsewhere. An empty grant list is dropped.
    if (granted && !granted->isEmpty())
        cut->handVisibilityByViewerId.insert(*viewer.participantId, *granted);
    return cut;
}

void GuandanSnapshotEvent::readOwnKeys(const Json &json)
{
    title = readStringOr(json, "title", defaultTitle);
    // An unknown phase name is read as waiting, the first value of its enumeration.
    phase = guandanGamePhaseFromWire(readStringOr(json, "phase"));
    participants = readParticipants(json, "participants");
    readyPlayerIds = readStringList(json, "readyPlayerIds");
    handCountsByPlayerId = readCountMap(json, "handCountsByPlayerId");
    handsByPlayerId = readHands(json, "handsByPlayerId");
    // The limit caps the played turns one snapshot may bring in; the round archives below have a
    // limit of their own.
    playedTurns = readRecords<GuandanPlayedTurn>(json, "playedTurns", guandan_limits::playedTurns,
                                                 GuandanPlayedTurn::fromJson);
    teamScores = readIntMap(json, "teamScores");
    if (const Json *lead = objectOrNone(json, "activeTrickLead"))
        activeTrickLead = GuandanPlayedTurn::fromJson(*lead);
    const qint64 passes = readLenientInt(json, "consecutivePassCount");
    // Checked at 64 bits before the cast: 4294967297 is refused here, whereas narrowing it first
    // could give 1 and pass. The values 0 to 3 are accepted.
    if (passes < 0 || passes > 3)
        outOfRange("consecutivePassCount");
    consecutivePassCount = int(passes);
    levelRank = readRank(json, "levelRank");
    dealerPlayerId = readOptionalString(json, "dealerPlayerId");
    currentTurnPlayerId = readOptionalString(json, "currentTurnPlayerId");
    pendingTributeFromPlayerId = readOptionalString(json, "pendingTributeFromPlayerId");
    pendingTributeToPlayerId = readOptionalString(json, "pendingTributeToPlayerId");
    pendingTributeTargetsByPlayerId = readStringMap(json, "pendingTributeTargetsByPlayerId");
    pendingReturnTargetsByPlayerId = readStringMap(json, "pendingReturnTargetsByPlayerId");
    handVisibilityByViewerId = readHandVisibility(json, "handVisibilityByViewerId");
    assistSettings =
        GuandanRoomAssistSettings::fromValueOrDefaults(presentValue(json, "assistSettings"));
    roundArchives = readRecords<GuandanRoundArchive>(
        json, "roundArchives", guandan_limits::roundArchives, GuandanRoundArchive::fromJson);
}

void GuandanSnapshotEvent::writeOwnKeys(Json &json) const
{
    json["title"] = title;
    json["phase"] = toWire(phase);
    json["participants"] = participantsJson(participants);
    json["readyPlayerIds"] = readyPlayerIds;
    json["handCountsByPlayerId"] = writeIntMap(handCountsByPlayerId);
    // Made as an array first, so a table where nothing has been played yet sends [] and not null.
    Json turns = Json::array();
    for (const auto &turn : playedTurns)
        turns.push_back(turn.toJson());
    json["playedTurns"] = std::move(turns);
    json["teamScores"] = writeIntMap(teamScores);
    if (activeTrickLead)
        json["activeTrickLead"] = activeTrickLead->toJson();
    // Zero is not written; only a running series of passes adds the key.
    if (consecutivePassCount > 0)
        json["consecutivePassCount"] = consecutivePassCount;
    json["levelRank"] = toWire(levelRank);
    putOptional(json, "dealerPlayerId", dealerPlayerId);
    putOptional(json, "currentTurnPlayerId", currentTurnPlayerId);
    putOptional(json, "pendingTributeFromPlayerId", pendingTributeFromPlayerId);
    putOptional(json, "pendingTributeToPlayerId", pendingTributeToPlayerId);
    putMapIfAny(json, "pendingTributeTargetsByPlayerId", pendingTributeTargetsByPlayerId);
    putMapIfAny(json, "pendingReturnTargetsByPlayerId", pendingReturnTargetsByPlayerId);
    if (!handVisibilityByViewerId.isEmpty())
        json["handVisibilityByViewerId"] = writeHandVisibility(handVisibilityByViewerId);
    json["assistSettings"] = assistSettings.toJson();
    // Unlike the played turns, which are written even when empty, archives add a key only when
    // there are some.
    if (!roundArchives.isEmpty()) {
        Json archives = Json::array();
        for (const auto &archive : roundArchives)
            archives.push_back(archive.toJson());
        json["roundArchives"] = std::move(archives);
    }
    // After publicFor the map may be empty, and the snapshot then carries no hands key, while the
    // counts above are still sent.
    if (!handsByPlayerId.isEmpty())
        json["handsByPlayerId"] = writeHands(handsByPlayerId);
}

} // namespace vantrel
