/*
 * Holds the copying and the readiness questions of a game state, and the JSON of a vote result.
 * copyWith makes the next state: it copies the whole value, overlays the given changes and then
 * applies the clear flags, leaving the original untouched. The resolve, advance and complete
 * questions only answer from the phase and the recorded actions, votes or speaker index; they move
 * nothing, so the caller has to act on the answer.
 */
#include "domain/werewolf/werewolf_game_state.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/werewolf/werewolf_json.h"
#include "domain/werewolf/werewolf_table_snapshot.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

WerewolfNightActions WerewolfNightActions::copyWith(const Changes &changes) const
{
    WerewolfNightActions next = *this;
    // An empty optional means keep, so a target cannot be emptied through these fields; that takes
    // the clear flags below.
    if (changes.werewolfTargetId)
        next.werewolfTargetId = changes.werewolfTargetId;
    if (changes.seerTargetId)
        next.seerTargetId = changes.seerTargetId;
    if (changes.doctorProtectedId)
        next.doctorProtectedId = changes.doctorProtectedId;
    if (changes.seerSubmitted)
        next.seerSubmitted = *changes.seerSubmitted;
    if (changes.doctorSubmitted)
        next.doctorSubmitted = *changes.doctorSubmitted;
    // Runs after the assignments, so the flag wins over a target given in the same change. The
    // submitted flag is separate, which lets a skip be stored as submitted with no target.
    if (changes.clearSeerTarget)
        next.seerTargetId.reset();
    if (changes.clearDoctorProtected)
        next.doctorProtectedId.reset();
    return next;
}

Json WerewolfVoteResult::toJson() const
{
    Json json = Json::object();
    json["roundNumber"] = roundNumber;
    Json counts = Json::object();
    for (const auto &[id, count] : voteCountsByPlayerId)
        counts[toUtf8String(id)] = count;
    json["voteCountsByPlayerId"] = std::move(counts);
    json["tiedPlayerIds"] = tiedPlayerIds;
    if (eliminatedPlayerId)
        json["eliminatedPlayerId"] = *eliminatedPlayerId;
    return json;
}

WerewolfVoteResult WerewolfVoteResult::fromJson(const Json &json)
{
    WerewolfVoteResult result;
    const qint64 round = gamejson::intField(json, "roundNumber");
    result.voteCountsByPlayerId = werewolf_json::intMap(json, "voteCountsByPlayerId");
    result.tiedPlayerIds = werewolf_json::stringList(json, "tiedPlayerIds", std::nullopt);
    result.eliminatedPlayerId = gamejson::optionalStringField(json, "eliminatedPlayerId");
    // The round is read as 64 bits and goes through the bounds before it reaches the int field,
    // where every value up to 1000000 fits.
    result.roundNumber = werewolf_json::bounded(round, 1, 1000000, "roundNumber");
    return result;
}

WerewolfGameState WerewolfGameState::copyWith(const Changes &changes) const
{
    WerewolfGameState next = *this;
    if (changes.players)
        next.players = *changes.players;
    if (changes.phase)
        next.phase = *changes.phase;
    if (changes.roundNumber)
        next.roundNumber = *changes.roundNumber;
    if (changes.nightActions)
        next.nightActions = *changes.nightActions;
    if (changes.votesByVoterId)
        next.votesByVoterId = *changes.votesByVoterId;
    if (changes.discussionSpeakerIds)
        next.discussionSpeakerIds = *changes.discussionSpeakerIds;
    if (changes.discussionSpeakerIndex)
        next.discussionSpeakerIndex = *changes.discussionSpeakerIndex;
    if (changes.lastNightResult)
        next.lastNightResult = changes.lastNightResult;
    if (changes.lastVoteResult)
        next.lastVoteResult = changes.lastVoteResult;
    if (changes.winner)
        next.winner = changes.winner;
    // The clears come last: votes given together with clearVotes end up empty.
    if (changes.clearNightActions)
        next.nightActions = {};
    if (changes.clearVotes)
        next.votesByVoterId.clear();
    if (changes.clearDiscussion) {
        next.discussionSpeakerIds.clear();
        // Reset with the list, or an old index of 3 would make a new list of two speakers count as
        // complete.
        next.discussionSpeakerIndex = 0;
    }
    return next;
}

namespace {

template<typename Predicate>
WerewolfPlayers livingWhere(const WerewolfPlayers &players, Predicate predicate)
{
    WerewolfPlayers out;
    std::copy_if(players.begin(), players.end(), std::back_inserter(out),
                 [&](const WerewolfPlayer &p) { return p.alive && predicate(p); });
    return out;
}

} // namespace

WerewolfPlayers WerewolfGameState::alivePlayers() const
{
    return livingWhere(players, [](const WerewolfPlayer &) { return true; });
}

WerewolfPlayers WerewolfGameState::aliveVillage() const
{
    return livingWhere(
        players, [](const WerewolfPlayer &p) { return teamOf(p.role) == WerewolfTeam::village; });
}

WerewolfPlayers WerewolfGameState::aliveWerewolves() const
{
    return livingWhere(players,
                       [](const WerewolfPlayer &p) { return p.role == WerewolfRole::werewolf; });
}

bool WerewolfGameState::canResolveNight() const
{
    const auto living = [&](WerewolfRole role) {
        return std::any_of(players.begin(), players.end(),
                           [&](const WerewolfPlayer &p) { return p.alive && p.role == role; });
    };
    // A living seer or doctor must have submitted, by choice or by skip, so the flags are tested
    // and not the targets; a dead or absent one holds nothing up. Several wolves still need just
    // the one shared target.
    return phase == WerewolfPhase::night && nightActions.werewolfTargetId &&
           (!living(WerewolfRole::seer) || nightActions.seerSubmitted) &&
           (!living(WerewolfRole::doctor) || nightActions.doctorSubmitted);
}

bool WerewolfGameState::canAdvanceDiscussion() const
{
    return phase == WerewolfPhase::dayDiscussion &&
           discussionSpeakerIndex < discussionSpeakerIds.size();
}

bool WerewolfGameState::discussionComplete() const
{
    // With three speakers the index runs 0, 1, 2, and 3 counts as complete. An empty list at index
    // 0 is neither complete nor able to advance.
    return phase == WerewolfPhase::dayDiscussion && !discussionSpeakerIds.isEmpty() &&
           discussionSpeakerIndex >= discussionSpeakerIds.size();
}

std::optional<QString> WerewolfGameState::currentDiscussionSpeakerId() const
{
    if (phase != WerewolfPhase::dayDiscussion || discussionSpeakerIndex < 0 ||
        discussionSpeakerIndex >= discussionSpeakerIds.size())
        return std::nullopt;
    return discussionSpeakerIds.at(discussionSpeakerIndex);
}

bool WerewolfGameState::canResolveVote() const
{
    if (phase != WerewolfPhase::voting)
        return false;
    return std::all_of(players.begin(), players.end(), [&](const WerewolfPlayer &p) {
        // Dead seats are passed over, and each living one needs an entry; whom it names is not
        // looked at.
        return !p.alive || votesByVoterId.contains(p.id);
    });
}

// The pointer leads into this state's players, so it lasts only while that vector lives unchanged;
// a state made by copyWith holds other objects.
const WerewolfPlayer *WerewolfGameState::findPlayer(const QString &id) const
{
    for (const WerewolfPlayer &player : players) {
        if (player.id == id)
            return &player;
    }
    return nullptr;
}

// For ids that must exist: throws where findPlayer gives null. The reference lasts no longer than
// findPlayer's pointer.
const WerewolfPlayer &WerewolfGameState::playerById(const QString &id) const
{
    if (const WerewolfPlayer *player = findPlayer(id))
        return *player;
    throw ArgumentError(QStringLiteral("Unknown Werewolf player ") + id + u'.');
}

WerewolfTableSnapshot
WerewolfGameState::snapshotFor(const std::optional<QString> &viewerPlayerId) const
{
    return WerewolfTableSnapshot::fromState(*this, viewerPlayerId);
}

} // namespace vantrel
