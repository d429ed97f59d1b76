/*
 * Cuts a hosted round down to what one viewer may see and reads such a cut back on the joined
 * device. `toJsonFor` builds the document from the game, using `openAssignmentFor` and
 * `pendingCount`; `fromJson` turns it into a snapshot, clamping numbers and throwing where a
 * needed field cannot be read. `key` and `progress` then let a reader tell whether two snapshots
 * show the same turn and which one is further on.
 */
#include "application/drawingtelephone/drawing_telephone_viewer_snapshot.h"

#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"
#include "domain/drawingtelephone/drawing_telephone_json.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

using gamejson::frameText;

// Unlike the ids and the step index, the kind has no fallback: a missing one fails the whole
// snapshot, since the turn could not be shown without it.
DrawingTelephoneStepKind stepKindNamed(const Json &object, std::string_view key)
{
    const auto text = frameText(object, key);
    if (!text)
        throw FormatError(u"Expected string field "_s + gamejson::keyText(key) + u'.');
    return drawingtelephone::enumValue(drawingtelephone::stepKindNames(), *text, "step kind");
}

QString textOrEmpty(const Json &object, std::string_view key)
{
    return readOptionalString(object, key).value_or(QString());
}

// Tied to the host's own device limit, so a change there moves the bounds in `fromJson` too.
constexpr qsizetype maxPlayers = DrawingTelephoneLanHostBinding::maxDevices;

} // namespace

std::optional<DrawingTelephoneAssignment>
drawingtelephone::openAssignmentFor(const DrawingTelephoneGame &game, const QString &playerId)
{
    if (playerId.isEmpty() || game.phase() == DrawingTelephonePhase::reveal)
        return std::nullopt;
    // The game may throw for an id it does not know. For a viewer who is not playing that is an
    // ordinary case, so it ends as "no open turn" and the snapshot is still built.
    try {
        auto assignment = game.currentAssignmentForPlayer(playerId);
        if (assignment && !assignment->currentStep.isComplete())
            return assignment;
    } catch (const std::exception &) {
        // Not a player of this round.
    }
    return std::nullopt;
}

int drawingtelephone::pendingCount(const DrawingTelephoneGame &game)
{
    if (game.phase() == DrawingTelephonePhase::reveal)
        return 0;
    int count = 0;
    // The last step of a chain is its current one. A chain without steps has nothing to wait for
    // and is not counted, which also keeps `last()` from being called on an empty list.
    for (const DrawingTelephoneChain &chain : game.chains()) {
        if (!chain.steps.isEmpty() && !chain.steps.last().isComplete())
            ++count;
    }
    return count;
}

QString DrawingTelephoneViewerAssignment::key() const
{
    // Chain "c1" at step 2 gives "c1:2:" followed by the kind's wire name.
    return chainId + u':' + QString::number(stepIndex) + u':' + drawingtelephone::toWire(kind);
}

QString DrawingTelephoneViewerSnapshot::playerName(const QString &playerId) const
{
    for (const DrawingTelephonePlayer &player : players) {
        if (player.id == playerId)
            return player.name;
    }
    return playerId;
}

Json DrawingTelephoneViewerSnapshot::toJsonFor(const DrawingTelephoneGame &game,
                                               const QString &viewerPlayerId)
{
    // This flag decides how much leaves the host: the whole game is added in the reveal alone, and
    // until then the viewer gets at most its own open assignment.
    const bool reveal = game.phase() == DrawingTelephonePhase::reveal;
    Json players = Json::array();
    for (const DrawingTelephonePlayer &player : game.players())
        players.push_back(Json::object({{"id", player.id}, {"name", player.name}}));
    Json json = Json::object();
    json["version"] = 1;
    json["phase"] = drawingtelephone::toWire(game.phase());
    json["roundIndex"] = game.roundIndex();
    json["activeStepIndex"] = game.activeStepIndex();
    json["pendingCount"] = reveal ? 0 : drawingtelephone::pendingCount(game);
    json["players"] = std::move(players);
    json["viewerPlayerId"] = viewerPlayerId;
    if (const auto assignment = drawingtelephone::openAssignmentFor(game, viewerPlayerId))
        json["assignment"] = assignment->toJson();
    if (reveal)
        json["fullGame"] = game.toJson();
    return json;
}

std::tuple<int, int, bool, int> DrawingTelephoneViewerSnapshot::progress() const
{
    // Tuples compare from left to right, so the pending count matters only when the rest is equal.
    // It is negated because fewer open turns means further on: (0, 2, false, -3) < (0, 2, false,
    // -1) < (0, 3, false, -4).
    return {roundIndex, activeStepIndex, phase == DrawingTelephonePhase::reveal, -pendingCount};
}

DrawingTelephoneViewerSnapshot DrawingTelephoneViewerSnapshot::fromJson(const Json &json)
{
    requireObject(json, "snapshot");
    DrawingTelephoneViewerSnapshot snapshot;
    // Read first because the player list below can fall back on it. A value that is not an object
    // counts as absent.
    if (const Json *full = findKey(json, "fullGame"); full && full->is_object())
        snapshot.fullGame = DrawingTelephoneGame::fromJson(*full);
    const auto phase = frameText(json, "phase");
    if (!phase)
        throw FormatError(u"Expected string field \"phase\"."_s);
    snapshot.phase = drawingtelephone::enumValue(drawingtelephone::phaseNames(), *phase, "phase");
    // Bounded: they only order the host's snapshots.
    for (const auto &[key, field] : {std::pair("roundIndex", &snapshot.roundIndex),
                                     std::pair("activeStepIndex", &snapshot.activeStepIndex)}) {
        // Clamped while still 64 bits wide, so the narrowing to `int` cannot overflow: 5000
        // becomes 1000 and -3 becomes 0. A missing or non-integer value leaves the default 0.
        if (const Json *value = findKey(json, key); value && value->is_number_integer())
            *field = int(std::clamp<qint64>(value->get<qint64>(), 0, 1000));
    }
    if (const Json *pending = findKey(json, "pendingCount");
        pending && pending->is_number_integer()) {
        // Bounded by the largest room; a wild count is not shown.
        snapshot.pendingCount =
            int(std::clamp<qint64>(pending->get<qint64>(), 0, qint64(maxPlayers)));
    }
    if (const Json *players = findKey(json, "players"); players && players->is_array()) {
        for (const Json &item : *players) {
            // Entries that are not objects are skipped and do not count towards the limit checked
            // after the loop.
            if (item.is_object())
                snapshot.players.append({drawingtelephone::requiredText(item, "id"),
                                         drawingtelephone::requiredText(item, "name")});
        }
        if (snapshot.players.size() > maxPlayers)
            throw FormatError(u"Too many players in the snapshot."_s);
    } else if (snapshot.fullGame) {
        snapshot.players = snapshot.fullGame->players();
    }
    if (const Json *assignment = findKey(json, "assignment");
        assignment && assignment->is_object()) {
        // Filled aside and moved in at the end. Without an assignment object the snapshot has no
        // turn, which is the normal state for a viewer who is waiting.
        DrawingTelephoneViewerAssignment own;
        own.playerId = textOrEmpty(*assignment, "playerId");
        own.chainId = textOrEmpty(*assignment, "chainId");
        if (const Json *index = findKey(*assignment, "stepIndex");
            index && index->is_number_integer())
            own.stepIndex = int(std::clamp<qint64>(index->get<qint64>(), 0, 1000));
        own.kind = stepKindNamed(*assignment, "kind");
        if (const Json *previous = findKey(*assignment, "previousStep");
            previous && previous->is_object())
            own.previousStep = DrawingTelephoneStep::fromJson(*previous);
        snapshot.assignment = std::move(own);
    }
    readOptionalString(json, "viewerPlayerId");
    return snapshot;
}

} // namespace vantrel
