/*
 * Builds one viewer's picture of a game and carries it to and from JSON. fromState takes the full
 * state and copies roles, team counts and the seer's finding only under set conditions; toJson
 * then writes what the snapshot holds and leaves out optional keys without a value. fromJson works
 * in two passes: it reads the fields and their kinds, then checks counts, positions and ids
 * against the seats, which have to be known by then. A failure in either pass throws, so a caller
 * gets a complete snapshot or none.
 */
#include "domain/werewolf/werewolf_table_snapshot.h"

#include "domain/gamehub/game_json_fields.h"
#include "domain/werewolf/werewolf_json.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <set>

namespace vantrel {

using namespace gamejson;
using werewolf_json::objectList;
using werewolf_json::optionalObjectField;
using werewolf_json::outOfRange;
using werewolf_json::stringList;

namespace {

// Limits rounds read from JSON; fromState copies the round of the state as it is.
constexpr qint64 maxRound = 1000000;

int boundedInt(qint64 value, qint64 low, qint64 high, std::string_view key)
{
    return werewolf_json::bounded(value, low, high, key);
}

// Gives the finding to the seer alone, and needs both the target and the answer: a night on which
// the seer checked nobody yields nothing. The viewer may be dead, as alive is not tested.
std::optional<WerewolfSeerResultSnapshot>
seerResultFor(const std::optional<WerewolfNightResult> &night, const WerewolfPlayer *viewer)
{
    if (!viewer || viewer->role != WerewolfRole::seer || !night || !night->seerTargetId ||
        !night->seerSawWerewolf)
        return std::nullopt;
    return WerewolfSeerResultSnapshot{night->roundNumber, *night->seerTargetId,
                                      *night->seerSawWerewolf};
}

} // namespace

Json WerewolfPublicPlayer::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["alive"] = alive;
    json["isBot"] = isBot;
    // A hidden role has no key at all, and fromJson reads the missing key back as no role.
    if (role)
        json["role"] = toName(*role);
    return json;
}

WerewolfPublicPlayer WerewolfPublicPlayer::fromJson(const Json &json)
{
    WerewolfPublicPlayer player;
    player.id = stringField(json, "id");
    player.name = stringField(json, "name");
    player.alive = boolField(json, "alive");
    player.isBot = boolField(json, "isBot");
    if (const auto role = optionalStringField(json, "role"))
        player.role = werewolfRoleFromName(*role, "role");
    return player;
}

Json WerewolfSeerResultSnapshot::toJson() const
{
    Json json = Json::object();
    json["roundNumber"] = roundNumber;
    json["targetPlayerId"] = targetPlayerId;
    json["sawWerewolf"] = sawWerewolf;
    return json;
}

WerewolfSeerResultSnapshot WerewolfSeerResultSnapshot::fromJson(const Json &json)
{
    WerewolfSeerResultSnapshot result;
    // The round can be checked here, but whether the target is a real seat is left to
    // WerewolfTableSnapshot::fromJson, which knows the seats.
    result.roundNumber = boundedInt(intField(json, "roundNumber"), 1, maxRound, "roundNumber");
    result.targetPlayerId = stringField(json, "targetPlayerId");
    result.sawWerewolf = boolField(json, "sawWerewolf");
    return result;
}

// The index moves one place past the last speaker to mark the end: with 5 speakers, 0 to 4 name
// who is talking and 5 means complete. An empty list never counts as complete.
bool WerewolfTableSnapshot::discussionComplete() const
{
    return phase == WerewolfPhase::dayDiscussion && !discussionSpeakerIds.isEmpty() &&
           discussionSpeakerIndex >= discussionSpeakerIds.size();
}

std::optional<QString> WerewolfTableSnapshot::currentDiscussionSpeakerId() const
{
    // The bounds keep at() within the list. Once the discussion is complete the index equals the
    // size, so there is no speaker; with an empty list there is none either.
    if (phase != WerewolfPhase::dayDiscussion || discussionSpeakerIndex < 0 ||
        discussionSpeakerIndex >= discussionSpeakerIds.size())
        return std::nullopt;
    return discussionSpeakerIds.at(discussionSpeakerIndex);
}

WerewolfTableSnapshot WerewolfTableSnapshot::fromState(const WerewolfGameState &state,
                                                       const std::optional<QString> &viewerPlayerId)
{
    // Without a viewer, or when findPlayer returns null, the snapshot is the public one: no viewer
    // fields, no wolf list and no seer result.
    const WerewolfPlayer *viewer = viewerPlayerId ? state.findPlayer(*viewerPlayerId) : nullptr;
    const bool revealed = state.phase == WerewolfPhase::resolved;
    WerewolfTableSnapshot snapshot;
    snapshot.variant = state.settings.variant;
    snapshot.phase = state.phase;
    snapshot.roundNumber = state.roundNumber;
    for (const WerewolfPlayer &player : state.players) {
        WerewolfPublicPlayer shown{player.id, player.name, player.alive, player.isBot,
                                   std::nullopt};
        // Compares addresses, which works because the viewer pointer and the loop's reference both
        // lead to elements of the state. Looping over copies would hide the viewer's own role.
        if (revealed || &player == viewer)
            shown.role = player.role;
        snapshot.players.append(shown);
        if (player.alive)
            ++snapshot.alivePlayerCount;
    }
    // Held back until the end, since the two totals would tell the table during play how many
    // wolves are left.
    if (revealed) {
        snapshot.aliveWerewolfCount = int(state.aliveWerewolves().size());
        snapshot.aliveVillageCount = int(state.aliveVillage().size());
    }
    if (viewer) {
        snapshot.viewerPlayerId = viewer->id;
        snapshot.viewerRole = viewer->role;
        // A wolf gets the ids of the whole pack, itself and dead members included. The roles of
        // the others stay out of the player list, so this is where a client learns of them.
        if (viewer->role == WerewolfRole::werewolf) {
            for (const WerewolfPlayer &player : state.players) {
                if (player.role == WerewolfRole::werewolf)
                    snapshot.knownWerewolfPlayerIds.append(player.id);
            }
        }
    }
    snapshot.seerResult = seerResultFor(state.lastNightResult, viewer);
    // An unset id can mean that no night has been resolved yet or that nobody died; the snapshot
    // does not tell the two apart.
    if (state.lastNightResult)
        snapshot.lastNightEliminatedPlayerId = state.lastNightResult->eliminatedPlayerId;
    snapshot.discussionSpeakerIds = state.discussionSpeakerIds;
    snapshot.discussionSpeakerIndex = state.discussionSpeakerIndex;
    snapshot.lastVoteResult = state.lastVoteResult;
    snapshot.winner = state.winner;
    return snapshot;
}

Json WerewolfTableSnapshot::toJson() const
{
    Json json = Json::object();
    json["variant"] = wireName(variant);
    json["phase"] = toName(phase);
    json["roundNumber"] = roundNumber;
    Json list = Json::array();
    for (const auto &player : players)
        list.push_back(player.toJson());
    json["players"] = std::move(list);
    json["alivePlayerCount"] = alivePlayerCount;
    if (aliveWerewolfCount)
        json["aliveWerewolfCount"] = *aliveWerewolfCount;
    if (aliveVillageCount)
        json["aliveVillageCount"] = *aliveVillageCount;
    if (viewerPlayerId)
        json["viewerPlayerId"] = *viewerPlayerId;
    if (viewerRole)
        json["viewerRole"] = toName(*viewerRole);
    // Left out when empty, which fromJson reads back as an empty list.
    if (!knownWerewolfPlayerIds.isEmpty())
        json["knownWerewolfPlayerIds"] = knownWerewolfPlayerIds;
    // The index goes with the list. Without speakers neither is written, and the index reads back
    // as 0.
    if (!discussionSpeakerIds.isEmpty()) {
        json["discussionSpeakerIds"] = discussionSpeakerIds;
        json["discussionSpeakerIndex"] = discussionSpeakerIndex;
    }
    if (lastNightEliminatedPlayerId)
        json["lastNightEliminatedPlayerId"] = *lastNightEliminatedPlayerId;
    if (lastVoteResult)
        json["lastVoteResult"] = lastVoteResult->toJson();
    if (seerResult)
        json["seerResult"] = seerResult->toJson();
    if (winner)
        json["winner"] = toName(*winner);
    return json;
}

WerewolfTableSnapshot WerewolfTableSnapshot::fromJson(const Json &json)
{
    WerewolfTableSnapshot snapshot;
    // Without the key, the variant the snapshot was constructed with stays.
    if (const auto variant = optionalStringField(json, "variant"))
        snapshot.variant = werewolfVariantFromWireName(*variant);
    snapshot.phase = werewolfPhaseFromName(stringField(json, "phase"), "phase");
    // Round, counts and speaker index wait as 64-bit numbers until the checks below, where the
    // seat total is known and they can be narrowed without wrapping.
    const qint64 round = intField(json, "roundNumber");
    for (const auto &player : objectList(json, "players"))
        snapshot.players.append(WerewolfPublicPlayer::fromJson(player));
    const qint64 alive = intField(json, "alivePlayerCount");
    const auto aliveWolves = optionalIntField(json, "aliveWerewolfCount");
    const auto aliveVillage = optionalIntField(json, "aliveVillageCount");
    snapshot.viewerPlayerId = optionalStringField(json, "viewerPlayerId");
    if (const auto role = optionalStringField(json, "viewerRole"))
        snapshot.viewerRole = werewolfRoleFromName(*role, "viewerRole");
    snapshot.knownWerewolfPlayerIds = stringList(json, "knownWerewolfPlayerIds", QStringList());
    snapshot.discussionSpeakerIds = stringList(json, "discussionSpeakerIds", QStringList());
    const qint64 speakerIndex = optionalIntField(json, "discussionSpeakerIndex").value_or(0);
    snapshot.lastNightEliminatedPlayerId = optionalStringField(json, "lastNightEliminatedPlayerId");
    if (const Json *vote = optionalObjectField(json, "lastVoteResult"))
        snapshot.lastVoteResult = WerewolfVoteResult::fromJson(*vote);
    if (const Json *seer = optionalObjectField(json, "seerResult"))
        snapshot.seerResult = WerewolfSeerResultSnapshot::fromJson(*seer);
    if (const auto winner = optionalStringField(json, "winner"))
        snapshot.winner = werewolfWinConditionFromName(*winner, "winner");

    // Bounds of a game of 5 to 10 seats: counts, positions and seat ids.
    const qint64 seats = snapshot.players.size();
    // Called for the check alone. The total then serves as the upper limit further down: with 6
    // seats an alive count of 6 passes and 7 fails.
    boundedInt(seats, 5, 10, "players");
    // Seat ids must differ, as the later checks look ids up in this set. insert reports false in
    // `second` for a repeat, so two seats called player-2 fail under "players".
    std::set<QString> ids;
    for (const auto &player : snapshot.players) {
        if (!ids.insert(player.id).second)
            outOfRange("players");
    }
    const auto known = [&](const QString &id) { return ids.count(id) > 0; };
    const auto allKnown = [&](const QStringList &list) {
        return std::all_of(list.begin(), list.end(), known);
    };
    snapshot.roundNumber = boundedInt(round, 1, maxRound, "roundNumber");
    snapshot.alivePlayerCount = boundedInt(alive, 0, seats, "alivePlayerCount");
    if (aliveWolves)
        snapshot.aliveWerewolfCount = boundedInt(*aliveWolves, 0, seats, "aliveWerewolfCount");
    if (aliveVillage)
        snapshot.aliveVillageCount = boundedInt(*aliveVillage, 0, seats, "aliveVillageCount");
    if (snapshot.viewerPlayerId && !known(*snapshot.viewerPlayerId))
        outOfRange("viewerPlayerId");
    // The size is tested as well because a list that repeats one valid id would pass the lookup at
    // whatever length.
    if (snapshot.knownWerewolfPlayerIds.size() > seats ||
        !allKnown(snapshot.knownWerewolfPlayerIds))
        outOfRange("knownWerewolfPlayerIds");
    if (snapshot.discussionSpeakerIds.size() > seats || !allKnown(snapshot.discussionSpeakerIds))
        outOfRange("discussionSpeakerIds");
    // The upper limit is the size, not the last position, because an index equal to the size marks
    // a finished discussion. With no speakers only 0 passes.
    snapshot.discussionSpeakerIndex =
        boundedInt(speakerIndex, 0, snapshot.discussionSpeakerIds.size(), "discussionSpeakerIndex");
    // Ids are matched against the seats, not against the living, so an eliminated player is a
    // valid answer.
    if (snapshot.lastNightEliminatedPlayerId && !known(*snapshot.lastNightEliminatedPlayerId))
        outOfRange("lastNightEliminatedPlayerId");
    // WerewolfVoteResult::fromJson sees the vote alone, so its ids and sizes are compared with the
    // seats here. Voted, tied and eliminated players must all be seats of this table.
    if (const auto &vote = snapshot.lastVoteResult) {
        const auto keys = vote->voteCountsByPlayerId.keys();
        if (vote->voteCountsByPlayerId.size() > seats ||
            !std::all_of(keys.begin(), keys.end(), known) || !allKnown(vote->tiedPlayerIds) ||
            vote->tiedPlayerIds.size() > seats ||
            (vote->eliminatedPlayerId && !known(*vote->eliminatedPlayerId)))
            outOfRange("lastVoteResult");
        // No player can get more votes than there are seats, so with 6 seats a count of 7 fails.
        for (const auto &[id, count] : vote->voteCountsByPlayerId)
            boundedInt(count, 0, seats, "voteCountsByPlayerId");
    }
    if (snapshot.seerResult && !known(snapshot.seerResult->targetPlayerId))
        outOfRange("seerResult");
    return snapshot;
}

} // namespace vantrel
