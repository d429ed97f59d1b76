/*
 * Turns changes in a guandan session into sounds and short table messages. Call start once with
 * the state as it stands, so that its events count as known, then handle with each later state.
 * Two mechanisms prevent repeats: event ids already seen guard sounds and messages tied to a
 * single event, while string keys guard cues derived from the state as a whole. Sounds go through
 * a player fetched from a hook, which may yield none, and delayed ones wait in a list of timers.
 */
#include "presentation/games/guandan/guandan_session_sounds.h"

#include "platform/async.h"
#include "presentation/games/guandan/guandan_session_snapshot.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel {

namespace {

QString cueAsset(const QString &name)
{
    return u"assets/audio/guandan/"_s + name + u".mp3"_s;
}

// Suit and rank must both match: at level 5 the five of hearts counts, the five of spades does
// not.
bool containsHeartLevelWildcard(const GuandanPlayEvent &play, GuandanRank level)
{
    return std::any_of(play.cards.begin(), play.cards.end(), [level](const GuandanCard &card) {
        return card.suit == GuandanSuit::hearts && card.rank == level;
    });
}

// Looks for a participant in the four kinds of event that carry participant data and returns a
// copy. Other events give an empty value.
std::optional<GuandanParticipant> participantInEvent(const GuandanGameEvent &event,
                                                     const QString &id)
{
    const auto find = [&id](const QList<GuandanParticipant> &list) {
        for (const auto &participant : list) {
            if (participant.id == id)
                return std::optional(participant);
        }
        return std::optional<GuandanParticipant>();
    };
    if (const auto *created = event.as<GuandanRoomCreatedEvent>())
        return find({created->host});
    if (const auto *joined = event.as<GuandanPlayerJoinedEvent>())
        return find({joined->participant});
    if (const auto *teams = event.as<GuandanTeamsAssignedEvent>())
        return find(teams->participants);
    if (const auto *snapshot = event.as<GuandanSnapshotEvent>())
        return find(snapshot->participants);
    return std::nullopt;
}

// The play before the newest run of passes, if that run follows a play.
const GuandanPlayEvent *lastPlayBeforePassChain(const GuandanEventLog &log)
{
    for (qsizetype i = log.size() - 1; i >= 0; --i) {
        const auto &event = *log.at(i);
        if (event.as<GuandanPassEvent>())
            continue;
        return event.as<GuandanPlayEvent>();
    }
    return nullptr;
}

} // namespace

// playLater uses the clock without a check, so a missing one is replaced here by the system clock.
GuandanSessionFeedback::GuandanSessionFeedback(GuandanSessionFeedbackHooks hooks)
    : _hooks(std::move(hooks))
{
    if (!_hooks.clock)
        _hooks.clock = Clock::system();
}

GuandanSessionFeedback::~GuandanSessionFeedback() = default;

// Marks the events already in the log as seen for both sounds and messages. Without this the first
// handle would play and announce the whole history. The result and placements of the given state
// are still cued, and their keys are recorded so that handle does not repeat them.
void GuandanSessionFeedback::start(const GuandanSessionState &state)
{
    for (const auto &event : state.events) {
        _seenSoundEventIds.insert(event->eventId);
        _seenNotificationEventIds.insert(event->eventId);
    }
    if (const auto sounds = _hooks.sounds ? _hooks.sounds() : nullptr)
        playRoundResultAndPlacements(state, sounds);
}

// Event sounds and messages come first and run for every state; the cues drawn from the state as a
// whole are skipped when the newest event is a banter.
void GuandanSessionFeedback::handle(const GuandanSessionState &state)
{
    playNewSoundEffects(state);
    showNewTableNotifications(state);
    if (shouldPlayStateSoundEffects(state))
        playStateSoundEffects(state);
}

void GuandanSessionFeedback::play(const std::shared_ptr<GuandanSoundEffects> &sounds,
                                  const QString &name)
{
    spawn(sounds->playAsset(cueAsset(name)), u"guandan sound"_s);
}

// Plays a sound after a delay. The list entry keeps the timer, and the callback merely sets the
// shared flag; finished entries are removed on the next call.
void GuandanSessionFeedback::playLater(const std::shared_ptr<GuandanSoundEffects> &sounds,
                                       const QString &name, std::chrono::milliseconds delay)
{
    // The player may be replaced (a new mute mode) or gone before the delay
    // ends: then the sound is dropped.
    std::erase_if(_delayed, [](const DelayedSound &sound) { return *sound.fired; });
    auto fired = std::make_shared<bool>(false);
    // The callback holds only a weak reference, so a waiting sound does not keep a replaced player
    // alive.
    std::weak_ptr<GuandanSoundEffects> weak = sounds;
    auto timer = _hooks.clock->startTimer(delay, false, [weak, name, fired] {
        *fired = true;
        if (const auto player = weak.lock())
            spawn(player->playAsset(cueAsset(name)), u"guandan sound"_s);
    });
    _delayed.push_back({std::move(timer), std::move(fired)});
}

// Plays a sound at most once per key for the life of this object. What goes into the key therefore
// decides when a cue may sound again.
void GuandanSessionFeedback::cue(const std::shared_ptr<GuandanSoundEffects> &sounds,
                                 const QString &key, const QString &name,
                                 std::chrono::milliseconds delay)
{
    if (_playedStateSoundKeys.contains(key))
        return;
    // The key is stored before the sound starts, so a delayed cue whose player disappears is not
    // tried again.
    _playedStateSoundKeys.insert(key);
    if (delay > 0ms)
        playLater(sounds, name, delay);
    else
        play(sounds, name);
}

// Plays the sounds tied to single events, each event once, in log order.
void GuandanSessionFeedback::playNewSoundEffects(const GuandanSessionState &state)
{
    const auto sounds = _hooks.sounds ? _hooks.sounds() : nullptr;
    for (const auto &event : state.events) {
        if (_seenSoundEventIds.contains(event->eventId))
            continue;
        _seenSoundEventIds.insert(event->eventId);
        // Without a player the event is heard by nobody, now or later.
        if (!sounds)
            continue;
        GuandanSoundContext context;
        context.participants = state.participants;
        // Only the local player's voice pack is known here, so the context has no entry for the
        // others.
        if (state.localPlayerId && _hooks.localVoicePack)
            context.voicePacksByPlayerId.insert(*state.localPlayerId, _hooks.localVoicePack());
        spawn(sounds->playForEvent(event, std::move(context)), u"guandan event sound"_s);
        // A play with a wildcard gets two extra sounds besides its own: the transform at once and
        // the lock 220 ms later.
        if (const auto *play = event->as<GuandanPlayEvent>();
            play && containsHeartLevelWildcard(*play, state.levelRank)) {
            this->play(sounds, u"wildcard_transform"_s);
            playLater(sounds, u"wildcard_lock"_s, 220ms);
        }
        if (const auto *score = event->as<GuandanScoreEvent>();
            score && score->nextLevelRank == GuandanRank::ace)
            playLater(sounds, u"game_over"_s, 980ms);
    }
}

// Announces other people joining and leaving. It keeps its own set of seen ids, so a message does
// not depend on whether a sound player was there for the same event.
void GuandanSessionFeedback::showNewTableNotifications(const GuandanSessionState &state)
{
    // Covers both a seated player and a watching viewer. An id that is not set equals no event's
    // id, so nobody is suppressed by mistake.
    const auto isLocal = [&state](const QString &id) {
        return id == state.localPlayerId || id == state.localViewerId;
    };
    for (const auto &event : state.events) {
        if (_seenNotificationEventIds.contains(event->eventId))
            continue;
        _seenNotificationEventIds.insert(event->eventId);
        // The event is already marked as seen at this point, so a message missed without a toast
        // hook is not shown later.
        if (!_hooks.toast)
            continue;
        if (const auto *joined = event->as<GuandanPlayerJoinedEvent>();
            joined && !isLocal(joined->participant.id))
            _hooks.toast(guandanDisplayName(joined->participant) + u"进入房间"_s);
        if (const auto *left = event->as<GuandanPlayerLeftEvent>();
            left && !isLocal(left->playerId))
            _hooks.toast(displayNameForPlayerEvent(state, left->playerId) + u"已离开牌桌"_s);
    }
}

bool GuandanSessionFeedback::shouldPlayStateSoundEffects(const GuandanSessionState &state)
{
    // A banter raises the sequence, which would re-arm the sequence-keyed cues.
    return state.events.isEmpty() || !state.events.last()->as<GuandanBanterEvent>();
}

// Derives cues from the current state, so it may run many times on the same situation; the keys
// passed to cue keep each one from repeating.
void GuandanSessionFeedback::playStateSoundEffects(const GuandanSessionState &state)
{
    const auto sounds = _hooks.sounds ? _hooks.sounds() : nullptr;
    if (!sounds)
        return;
    const QString sequence = QString::number(state.lastSequence);
    const auto local = state.localPlayerId;

    if (state.phase == GuandanGamePhase::playing && state.currentTurnPlayerId) {
        const QString &turn = *state.currentTurnPlayerId;
        // A session without a local player, such as a spectator's, hears the opponent sound for
        // every turn.
        const QString name = turn == local                            ? u"turn_start_self"_s
                             : local && sameTeam(state, *local, turn) ? u"turn_start_partner"_s
                                                                      : u"turn_start_opponent"_s;
        // The sequence is part of the key, so the same player's next turn sounds again, while
        // handling an unchanged state stays silent.
        cue(sounds, u"turn:"_s + sequence + u':' + turn, name);
    }
    if (local && state.pendingTributeTargetsByPlayerId.contains(*local))
        cue(sounds, u"tribute-required:"_s + sequence + u':' + *local, u"tribute_required"_s);
    if (local && state.pendingReturnTargetsByPlayerId.contains(*local))
        cue(sounds, u"return-required:"_s + sequence + u':' + *local, u"return_required"_s);

    if (state.assistSettings.allowCardCounting) {
        const QString round = currentRoundSoundKey(state);
        // The key joins round, player and count: going from 2 cards to 1 gives two cues, staying
        // at 1 gives no more, and a new deal arms them again. Finished players are left out.
        for (const auto &[player, count] : state.handCountsByPlayerId) {
            if ((count != 1 && count != 2) || state.finishedPlayerIds.contains(player))
                continue;
            cue(sounds, u"low-card:"_s + round + u':' + player + u':' + QString::number(count),
                count == 1 ? u"low_card_one"_s : u"low_card_two"_s);
        }
    }
    playRoundResultAndPlacements(state, sounds);

    // Catch wind: the trick ended on passes and the lead went to the partner
    // of the player who played last.
    if (state.activeTrickLead || !state.currentTurnPlayerId || state.events.isEmpty() ||
        !state.events.last()->as<GuandanPassEvent>() || state.consecutivePassCount != 0)
        return;
    const auto *play = lastPlayBeforePassChain(state.events);
    // A lead that went back to the player of the last play is an ordinary trick win; only a
    // different player of the same team counts.
    if (!play || play->playerId == *state.currentTurnPlayerId ||
        !sameTeam(state, *state.currentTurnPlayerId, play->playerId))
        return;
    // Keyed by the id of the closing pass, so each such trick sounds once.
    cue(sounds, u"catch-wind:"_s + state.events.last()->eventId + u':' + play->playerId,
        u"catch_wind"_s);
}

// Used by start and by playStateSoundEffects. Both share the keys in cue, so a result or placement
// sounds once whichever comes first.
void GuandanSessionFeedback::playRoundResultAndPlacements(
    const GuandanSessionState &state, const std::shared_ptr<GuandanSoundEffects> &sounds)
{
    const auto summary = state.latestRoundSummary();
    const auto localTeam = guandanLocalTeamId(state);
    // Winning or losing needs a side, so a viewer without a team hears no result sound; the
    // placements below are cued for everyone.
    if (summary && summary->winningTeamId && localTeam) {
        const QString key = u"round-result:"_s + QString::number(summary->roundNumber) + u':' +
                            *summary->winningTeamId + u':' + *localTeam;
        // The result waits 300 ms, while the placement cues start without a delay.
        cue(sounds, key, *summary->winningTeamId == *localTeam ? u"round_win"_s : u"round_lose"_s,
            300ms);
    }
    static const std::array<QString, 4> places = {u"placement_first"_s, u"placement_second"_s,
                                                  u"placement_third"_s, u"placement_last"_s};
    const QString round = currentRoundSoundKey(state);
    for (qsizetype i = 0; i < state.finishedPlayerIds.size(); ++i) {
        const QString &player = state.finishedPlayerIds[i];
        // The index is capped at 3, the last entry of places, so a longer finishing list cannot
        // read past the array.
        cue(sounds, u"placement:"_s + round + u':' + player + u':' + QString::number(i + 1),
            places[size_t(std::min<qsizetype>(i, 3))]);
    }
}

// Someone who left may be missing from the participants, so the log is searched from the newest
// event back for the last known record, then the default name is tried, then the raw id.
QString GuandanSessionFeedback::displayNameForPlayerEvent(const GuandanSessionState &state,
                                                          const QString &playerId)
{
    if (const auto participant = state.participantById(playerId))
        return guandanDisplayName(*participant);
    for (qsizetype i = state.events.size() - 1; i >= 0; --i) {
        if (const auto participant = participantInEvent(*state.events.at(i), playerId))
            return guandanDisplayName(*participant);
    }
    return guandanDefaultPlayerName(playerId).value_or(playerId);
}

// Both players must be known and have a team. Two players without a team do not count as partners.
bool GuandanSessionFeedback::sameTeam(const GuandanSessionState &state, const QString &a,
                                      const QString &b)
{
    const auto first = state.participantById(a);
    const auto second = state.participantById(b);
    return first && second && first->teamId && second->teamId && *first->teamId == *second->teamId;
}

// Identifies the round by the id of the latest deal event, so every deal arms the round's cues
// again. Before the first deal the room id stands in, or a fixed word if there is no room.
QString GuandanSessionFeedback::currentRoundSoundKey(const GuandanSessionState &state)
{
    for (qsizetype i = state.events.size() - 1; i >= 0; --i) {
        if (const auto &event = state.events.at(i); event->as<GuandanDealEvent>())
            return event->eventId;
    }
    return state.roomId.value_or(u"unstarted"_s);
}

} // namespace vantrel
