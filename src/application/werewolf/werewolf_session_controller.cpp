/*
 * Runs a hosted Werewolf game as a cycle of night, day discussion and voting until a side has won.
 * Each operation checks the phase and the players involved, builds the next state as a changed
 * copy of the current one and hands it to accept, or else calls markInvalid. Dealing, night
 * results, vote counts and the winner come from WerewolfRules; this class decides when they are
 * applied and what is cleared between phases.
 */
#include "application/werewolf/werewolf_session_controller.h"

#include "platform/secure_random.h"

#include <algorithm>
#include <cstring>

namespace vantrel {

namespace {

// The eight bytes fill the seed exactly. Their order in memory does not matter, since they are
// random.
quint64 secureSeed()
{
    const QByteArray bytes = secureRandomBytes(8);
    quint64 seed = 0;
    std::memcpy(&seed, bytes.constData(), sizeof seed);
    return seed;
}

} // namespace

WerewolfSessionController::WerewolfSessionController(const QStringList &names,
                                                     const WerewolfRoomSettings &settings,
                                                     SeedSource seedSource, QObject *parent)
    : QObject(parent), _seedSource(seedSource ? std::move(seedSource) : SeedSource(secureSeed))
{
    // The first deal signals changed() while the object is still being built, so no outside
    // listener hears it; read state() after construction.
    startNewGame(names, settings);
}

// State and notice are both replaced before the signal, so listeners see a matching pair. The
// default notice also clears an earlier invalidAction.
void WerewolfSessionController::accept(WerewolfGameState next, WerewolfNotice notice)
{
    _state = std::move(next);
    _notice = notice;
    Q_EMIT changed();
}

// Returns false so that a refusing operation can return this call directly.
bool WerewolfSessionController::markInvalid()
{
    _notice = WerewolfNotice::invalidAction;
    Q_EMIT changed();
    return false;
}

// An id that belongs to no player counts as not alive, so the checks built on this refuse unknown
// ids too.
bool WerewolfSessionController::isAlive(const QString &playerId) const
{
    const WerewolfPlayer *player = _state.findPlayer(playerId);
    return player && player->alive;
}

bool WerewolfSessionController::hasLiving(WerewolfRole role) const
{
    return std::any_of(_state.players.begin(), _state.players.end(),
                       [&](const WerewolfPlayer &p) { return p.alive && p.role == role; });
}

bool WerewolfSessionController::hasLivingSeer() const
{
    return hasLiving(WerewolfRole::seer);
}
bool WerewolfSessionController::hasLivingDoctor() const
{
    return hasLiving(WerewolfRole::doctor);
}

WerewolfPlayers WerewolfSessionController::selectableNightTargets() const
{
    WerewolfPlayers out;
    for (const WerewolfPlayer &player : _state.players) {
        if (player.alive && player.role != WerewolfRole::werewolf)
            out.push_back(player);
    }
    return out;
}

WerewolfTableSnapshot
WerewolfSessionController::snapshotFor(const std::optional<QString> &viewerPlayerId) const
{
    return _state.snapshotFor(viewerPlayerId);
}

void WerewolfSessionController::startNewGame(const QStringList &names,
                                             const WerewolfRoomSettings &settings)
{
    const quint64 seed = _seedSource();
    WerewolfGameState fresh;
    // A deal that throws leaves the old game in place, and _seed is stored only afterwards so that
    // it keeps matching the players in the state.
    fresh.players = WerewolfRules::deal(names, settings, seed);
    fresh.settings = settings;
    _seed = seed;
    accept(std::move(fresh), WerewolfNotice::gameStarted);
}

void WerewolfSessionController::chooseWerewolfTarget(const QString &playerId)
{
    if (_state.phase != WerewolfPhase::night || !isAlive(playerId)) {
        markInvalid();
        return;
    }
    // Only the werewolves' target changes; choices already made by the seer or doctor stay.
    accept(_state.copyWith(
        {.nightActions = _state.nightActions.copyWith({.werewolfTargetId = playerId})}));
}

void WerewolfSessionController::chooseSeerTarget(const std::optional<QString> &playerId)
{
    if (_state.phase != WerewolfPhase::night || (playerId && !isAlive(*playerId))) {
        markInvalid();
        return;
    }
    // A skip has no target but still counts as submitted. The clear flag is needed because an
    // empty target alone would not tell copyWith to remove an earlier one.
    accept(_state.copyWith(
        {.nightActions = _state.nightActions.copyWith(
             {.seerTargetId = playerId, .seerSubmitted = true, .clearSeerTarget = !playerId})}));
}

void WerewolfSessionController::chooseDoctorProtection(const std::optional<QString> &playerId)
{
    if (_state.phase != WerewolfPhase::night || (playerId && !isAlive(*playerId))) {
        markInvalid();
        return;
    }
    // Works like the seer's choice: a skip is submitted and clears any protection chosen before.
    accept(_state.copyWith(
        {.nightActions = _state.nightActions.copyWith({.doctorProtectedId = playerId,
                                                       .doctorSubmitted = true,
                                                       .clearDoctorProtected = !playerId})}));
}

// Targets already chosen are kept while their role lives. With living seats in the order werewolf
// W, seer S, doctor D and villager V, an empty night is filled so that the werewolves target S,
// the seer looks at W and the doctor protects D.
bool WerewolfSessionController::autoFillNightActions()
{
    if (_state.phase != WerewolfPhase::night)
        return markInvalid();
    WerewolfNightActions actions = _state.nightActions;
    const WerewolfPlayers targets = selectableNightTargets();
    if (!actions.werewolfTargetId && !targets.empty())
        actions.werewolfTargetId = targets.front().id;
    const WerewolfPlayers living = _state.alivePlayers();
    if (!actions.seerTargetId) {
        for (const WerewolfPlayer &player : living) {
            if (player.role != WerewolfRole::seer) {
                actions.seerTargetId = player.id;
                break;
            }
        }
    }
    if (!actions.doctorProtectedId) {
        for (const WerewolfPlayer &player : living) {
            if (player.role == WerewolfRole::doctor) {
                actions.doctorProtectedId = player.id;
                break;
            }
        }
    }
    // A role with no living player must leave neither a target nor a submitted mark, even if one
    // was set earlier.
    if (!hasLivingSeer())
        actions.seerTargetId.reset();
    if (!hasLivingDoctor())
        actions.doctorProtectedId.reset();
    actions.seerSubmitted = hasLivingSeer();
    actions.doctorSubmitted = hasLivingDoctor();
    accept(_state.copyWith({.nightActions = actions}));
    return true;
}

bool WerewolfSessionController::resolveNight()
{
    if (!_state.canResolveNight())
        return markInvalid();
    // The order matters: the night's result names who is eliminated, and the winner is judged from
    // the players left after that. The round number stays, as the day belongs to the same round as
    // its night.
    const WerewolfNightResult night =
        WerewolfRules::resolveNight(_state.nightActions, _state.players, _state.roundNumber);
    const WerewolfPlayers players =
        WerewolfRules::applyElimination(night.eliminatedPlayerId, _state.players);
    const std::optional<WerewolfWinCondition> winner = WerewolfRules::winnerFor(players);
    WerewolfGameState next =
        _state.copyWith({.players = players,
                         .phase = winner ? WerewolfPhase::resolved : WerewolfPhase::dayDiscussion,
                         .discussionSpeakerIndex = 0,
                         .lastNightResult = night,
                         .winner = winner,
                         .clearNightActions = true,
                         .clearVotes = true});
    // The copy still carries the previous speakers, so the list is rebuilt from the players after
    // the elimination. With six alive and one eliminated, five speak in seat order, starting at
    // index 0. A finished game has no speakers.
    next.discussionSpeakerIds.clear();
    if (!winner) {
        for (const WerewolfPlayer &player : next.players) {
            if (player.alive)
                next.discussionSpeakerIds.append(player.id);
        }
    }
    accept(std::move(next), WerewolfNotice::nightResolved);
    return true;
}

bool WerewolfSessionController::markCurrentSpeakerHeard()
{
    if (!_state.canAdvanceDiscussion())
        return markInvalid();
    accept(_state.copyWith({.discussionSpeakerIndex = _state.discussionSpeakerIndex + 1}));
    return true;
}

bool WerewolfSessionController::finishDiscussion()
{
    if (_state.phase != WerewolfPhase::dayDiscussion || _state.discussionSpeakerIds.isEmpty())
        return markInvalid();
    // An index equal to the number of speakers means all were heard: with five speakers, 0 to 4
    // are their turns and 5 is the end.
    accept(_state.copyWith({.discussionSpeakerIndex = int(_state.discussionSpeakerIds.size())}));
    return true;
}

bool WerewolfSessionController::beginVoting()
{
    if (!_state.discussionComplete())
        return markInvalid();
    // Voting starts with no votes, and the speaker list is dropped now that it has served its
    // purpose.
    accept(_state.copyWith(
        {.phase = WerewolfPhase::voting, .clearVotes = true, .clearDiscussion = true}));
    return true;
}

void WerewolfSessionController::castVote(const QString &targetId, const QString &voterId)
{
    if (_state.phase != WerewolfPhase::voting || !isAlive(voterId) || !isAlive(targetId)) {
        markInvalid();
        return;
    }
    // Votes are changed in a copy, so the current state stays whole until accept replaces it.
    InsertionOrderedMap<QString> votes = _state.votesByVoterId;
    votes.insert(voterId, targetId);
    accept(_state.copyWith({.votesByVoterId = votes}));
}

bool WerewolfSessionController::autoFillVotes()
{
    if (_state.phase != WerewolfPhase::voting)
        return markInvalid();
    const WerewolfPlayers living = _state.alivePlayers();
    const auto wolf = std::find_if(living.begin(), living.end(), [](const WerewolfPlayer &p) {
        return p.role == WerewolfRole::werewolf;
    });
    // Starts empty, so votes cast by hand are replaced. With living seats A (werewolf), B and C, B
    // and C vote for A, and A votes for B, the first other living seat. Without a living werewolf
    // no votes are left.
    InsertionOrderedMap<QString> votes;
    if (wolf != living.end()) {
        for (const WerewolfPlayer &player : living) {
            if (player.id != wolf->id)
                votes.insert(player.id, wolf->id);
        }
        for (const WerewolfPlayer &player : living) {
            if (player.id != wolf->id) {
                votes.insert(wolf->id, player.id);
                break;
            }
        }
    }
    accept(_state.copyWith({.votesByVoterId = votes}));
    return true;
}

bool WerewolfSessionController::resolveVote()
{
    if (!_state.canResolveVote())
        return markInvalid();
    const WerewolfVoteResult vote =
        WerewolfRules::tallyVotes(_state.players, _state.roundNumber, _state.votesByVoterId);
    const WerewolfPlayers players =
        WerewolfRules::applyElimination(vote.eliminatedPlayerId, _state.players);
    const std::optional<WerewolfWinCondition> winner = WerewolfRules::winnerFor(players);
    // The round advances only if the game goes on: a vote in round 2 without a winner leads to the
    // night of round 3, while a winning one stays in round 2. Night choices, votes and speakers
    // are cleared so that none carry over.
    accept(_state.copyWith({.players = players,
                            .phase = winner ? WerewolfPhase::resolved : WerewolfPhase::night,
                            .roundNumber = winner ? _state.roundNumber : _state.roundNumber + 1,
                            .lastVoteResult = vote,
                            .winner = winner,
                            .clearNightActions = true,
                            .clearVotes = true,
                            .clearDiscussion = true}),
           WerewolfNotice::voteResolved);
    return true;
}

} // namespace vantrel
