/*
 * Tracks a replay as a round number and a step index, and looks the archive up in the live state
 * whenever it is needed instead of keeping it. Manual steps, edge jumps and timer ticks all end in
 * setIndex, which checks the range, stores the position and calls the changed callback. While
 * auto-play runs, ticks also refresh the history sheet if it has registered a callback. The static
 * helpers keep no state: they sort archive entries by team, player and kind for the history list.
 */
#include "presentation/games/guandan/guandan_round_replay.h"

#include "presentation/games/guandan/guandan_session_snapshot.h"

using namespace Qt::StringLiterals;

namespace vantrel {

GuandanRoundReplay::GuandanRoundReplay(std::shared_ptr<Clock> clock,
                                       std::function<const GuandanSessionState &()> state,
                                       std::function<void()> changed)
    : _clock(std::move(clock)), _state(std::move(state)), _changed(std::move(changed))
{
}

GuandanRoundReplay::~GuandanRoundReplay() = default;

// Closing drops the sheet's callback before the screen is rebuilt, so a running auto-play no
// longer calls into a sheet that is gone.
void GuandanRoundReplay::setSheetOpen(bool open)
{
    _sheetOpen = open;
    if (!open)
        _sheetRefresh = nullptr;
    _changed();
}

void GuandanRoundReplay::begin(const GuandanRoundArchive &archive)
{
    // Stops the timer of an earlier replay, which would otherwise go on stepping through this one.
    _timer.reset();
    _roundNumber = archive.summary.roundNumber;
    // An empty archive keeps its round number but gets no step, so stepping stays impossible.
    _stepIndex = archive.entries.isEmpty() ? std::nullopt : std::optional(0);
    _autoPlaying = false;
    _changed();
}

// Returns a copy of the first archive with the current number, or nothing when no replay is set or
// the state no longer holds that round. Callers must expect the second case at each call.
std::optional<GuandanRoundArchive> GuandanRoundReplay::activeArchive() const
{
    if (!_roundNumber)
        return std::nullopt;
    for (const auto &archive : _state().roundArchives) {
        if (archive.summary.roundNumber == *_roundNumber)
            return archive;
    }
    return std::nullopt;
}

bool GuandanRoundReplay::canStep(int delta) const
{
    const auto archive = activeArchive();
    if (!archive || !_stepIndex)
        return false;
    // With 5 entries at index 4, a delta of 1 gives 5 and is refused.
    const int next = *_stepIndex + delta;
    return next >= 0 && next < archive->entries.size();
}

void GuandanRoundReplay::step(int delta)
{
    const auto archive = activeArchive();
    if (!archive || !_stepIndex || archive->entries.isEmpty())
        return;
    // Overshooting stops at the edge: with 5 entries at index 3, a delta of 10 lands on 4. The
    // changed callback runs even if the index stays the same.
    setIndex(*archive, std::clamp(*_stepIndex + delta, 0, int(archive->entries.size()) - 1));
}

bool GuandanRoundReplay::canStepToEdge(int direction) const
{
    const auto archive = activeArchive();
    if (!archive || !_stepIndex || archive->entries.isEmpty())
        return false;
    return direction >= 0 ? *_stepIndex < archive->entries.size() - 1 : *_stepIndex > 0;
}

void GuandanRoundReplay::stepToEdge(int direction)
{
    const auto archive = activeArchive();
    // Needs no current step, unlike step().
    if (!archive || archive->entries.isEmpty())
        return;
    setIndex(*archive, direction >= 0 ? int(archive->entries.size()) - 1 : 0);
}

// Also moves the replay to the given archive's round. An index out of range is ignored without a
// rebuild, and a running timer carries on from the new position.
void GuandanRoundReplay::setIndex(const GuandanRoundArchive &archive, int index)
{
    if (index < 0 || index >= archive.entries.size())
        return;
    _roundNumber = archive.summary.roundNumber;
    _stepIndex = index;
    _changed();
}

void GuandanRoundReplay::setAutoPlaying(bool on)
{
    // Dropping the old timer first serves both cases: pausing ends the ticks, and switching on
    // again starts a full interval.
    _timer.reset();
    _autoPlaying = on;
    _changed();
    if (!on) {
        if (_sheetRefresh)
            _sheetRefresh();
        return;
    }
    _timer = _clock->startTimer(stepInterval, true, [this] {
        // With 3 entries from index 0, ticks at 1200 and 2400 ms show entries 1 and 2, and the
        // tick at 3600 ms finds no next one. A round that has left the state ends the stepping
        // here too.
        if (!canStep(1)) {
            // One tick after the last entry the stepping stops by itself.
            setAutoPlaying(false);
            return;
        }
        step(1);
        if (_sheetRefresh)
            _sheetRefresh();
    });
}

// Forgets the position but leaves the sheet's open flag and its refresh callback as they are.
void GuandanRoundReplay::clear()
{
    _timer.reset();
    _roundNumber.reset();
    _stepIndex.reset();
    _autoPlaying = false;
    _changed();
}

// Collects the acting player, the giver and the receiver in that order, skipping absent ones. An
// id that fills two roles appears twice.
QStringList GuandanRoundReplay::entryPlayerIds(const GuandanRoundHistoryEntry &entry)
{
    QStringList ids;
    for (const auto &id : {entry.playerId, entry.fromPlayerId, entry.toPlayerId}) {
        if (id)
            ids.append(*id);
    }
    return ids;
}

namespace {

// Whether one of the entry's players sits in a team the test accepts.
bool entryHasTeam(const GuandanSessionState &state, const GuandanRoundHistoryEntry &entry,
                  const std::function<bool(const QString &team, const QString &local)> &accept)
{
    // Without a local team neither team filter accepts an entry.
    const auto local = guandanLocalTeamId(state);
    if (!local)
        return false;
    for (const auto &id : GuandanRoundReplay::entryPlayerIds(entry)) {
        // Teams come from the current participants, so a player who is no longer among them, or
        // has no team, does not count.
        const auto participant = state.participantById(id);
        if (participant && participant->teamId && accept(*participant->teamId, *local))
            return true;
    }
    return false;
}

} // namespace

bool GuandanRoundReplay::entryIsLocalTeam(const GuandanSessionState &state,
                                          const GuandanRoundHistoryEntry &entry)
{
    return entryHasTeam(state, entry,
                        [](const auto &team, const auto &local) { return team == local; });
}

// Not the opposite of entryIsLocalTeam: an entry naming players from both teams, such as a card
// passed between them, passes both tests.
bool GuandanRoundReplay::entryIsOpponentTeam(const GuandanSessionState &state,
                                             const GuandanRoundHistoryEntry &entry)
{
    return entryHasTeam(state, entry,
                        [](const auto &team, const auto &local) { return team != local; });
}

bool GuandanRoundReplay::entryIsKeyPlay(const GuandanRoundHistoryEntry &entry)
{
    // The names are matched as substrings, so any pattern containing "bomb" counts. An entry
    // without a pattern can still qualify by its event type.
    const QString pattern = entry.pattern.value_or(QString());
    return pattern.contains(u"bomb"_s) || pattern.contains(u"straight_flush"_s) ||
           entry.eventType == GuandanGameEventType::tribute ||
           entry.eventType == GuandanGameEventType::cardReturn;
}

QList<int> GuandanRoundReplay::filteredEntries(const GuandanSessionState &state,
                                               const GuandanRoundArchive &archive,
                                               GuandanRoundHistoryFilter filter,
                                               const std::optional<QString> &playerId)
{
    QList<int> indexes;
    for (int i = 0; i < archive.entries.size(); ++i) {
        const auto &entry = archive.entries[i];
        // Matches the player in any of the three roles, and applies on top of the filter below.
        if (playerId && !entryPlayerIds(entry).contains(*playerId))
            continue;
        // keyPlays is the fallback branch, so a value added to the enum would be treated as key
        // plays until it gets its own case.
        const bool passes =
            filter == GuandanRoundHistoryFilter::all         ? true
            : filter == GuandanRoundHistoryFilter::myTeam    ? entryIsLocalTeam(state, entry)
            : filter == GuandanRoundHistoryFilter::opponents ? entryIsOpponentTeam(state, entry)
                                                             : entryIsKeyPlay(entry);
        if (passes)
            indexes.append(i);
    }
    return indexes;
}

} // namespace vantrel
