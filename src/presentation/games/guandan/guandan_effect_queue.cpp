/*
 * Turns an event log into at most one play cue and one card-flight cue per pass. The log is walked
 * from its start on every call because the trick holder has to be rebuilt, while the set of seen
 * ids keeps old events from raising cues again. Each cue has its own slot and timer, and the
 * timer's callback empties the slot and then reports it.
 */
#include "presentation/games/guandan/guandan_effect_queue.h"

#include "domain/guandan/guandan_game_events.h"

namespace vantrel {

GuandanEffectQueue::GuandanEffectQueue(std::shared_ptr<Clock> clock, std::function<void()> cleared)
    : _clock(std::move(clock)), _cleared(std::move(cleared))
{
}

std::optional<QString> GuandanEffectQueue::targetPlayerId(const GuandanGameEvent &event,
                                                          const std::optional<QString> &holder)
{
    const auto *play = event.as<GuandanPlayEvent>();
    // Opening a trick, or playing over one's own cards, aims at nobody.
    if (!play || !holder || *holder == play->playerId)
        return std::nullopt;
    const GuandanVisualEffectKind kind =
        GuandanVisualEffectCue::kindForPlay(play->pattern, play->cards);
    if (kind == GuandanVisualEffectKind::bombFour || kind == GuandanVisualEffectKind::bombFive)
        return holder;
    return std::nullopt;
}

bool GuandanEffectQueue::queueNew(const GuandanEventLog &events)
{
    std::optional<GuandanVisualEffectCue> play;
    std::optional<GuandanInteractionEffectCue> exchange;
    // The trick as it stood before each event, so a bomb knows whom it beats.
    std::optional<QString> holder;
    int passes = 0;
    for (const GuandanEventPtr &event : events) {
        // Only a new event needs its target: the walk repeats on every pass.
        if (!_seen.contains(event->eventId)) {
            // Marked before any cue is built, so an event that yields none is not tried again. A
            // later cue found in the loop overwrites an earlier one.
            _seen.insert(event->eventId);
            if (auto cue =
                    GuandanVisualEffectCue::fromEvent(*event, targetPlayerId(*event, holder)))
                play = std::move(cue);
            if (auto cue = GuandanInteractionEffectCue::fromEvent(*event))
                exchange = std::move(cue);
        }
        if (event->as<GuandanDealEvent>() || event->as<GuandanScoreEvent>()) {
            holder.reset();
            passes = 0;
        } else if (const auto *p = event->as<GuandanPlayEvent>()) {
            holder = p->playerId;
            passes = 0;
        } else if (event->as<GuandanPassEvent>()) {
            // The third pass ends the trick.
            if (passes >= 2) {
                holder.reset();
                passes = 0;
            } else {
                ++passes;
            }
        }
    }
    if (play) {
        const auto duration = std::chrono::milliseconds(play->duration()) + visualCueMargin;
        show(_visual, _visualTimer, std::move(*play), duration);
    }
    if (exchange)
        show(_interaction, _interactionTimer, std::move(*exchange), interactionCueDuration);
    // Moving out of *play leaves the optional itself engaged, so this still holds.
    return play || exchange;
}

template<typename Cue>
void GuandanEffectQueue::show(std::optional<Cue> &slot, std::unique_ptr<ClockTimer> &timer, Cue cue,
                              std::chrono::milliseconds duration)
{
    // The running cue is replaced, never queued behind.
    timer.reset();
    // Copied before the cue is moved away.
    const QString id = cue.eventId;
    slot = std::move(cue);
    // The callback keeps a reference to the slot, so callers must pass one that outlives the
    // timer, as the members do.
    timer = _clock->startTimer(duration, false, [this, &slot, id] {
        // A newer cue owns the table by now: leave it.
        if (!slot || slot->eventId != id)
            return;
        slot.reset();
        if (_cleared)
            _cleared();
    });
}

void GuandanEffectQueue::dispose()
{
    _visualTimer.reset();
    _interactionTimer.reset();
}

} // namespace vantrel
