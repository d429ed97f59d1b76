// Which events of a Guandan table's log the session screen animates: the
// newest unseen play becomes the table's play cue (aimed at the trick holder
// for a four- or five-card bomb), the newest unseen tribute or return its
// card-flight cue. A cue stays until its animation has run, or until a newer
// cue of its kind replaces it.
#pragma once

#include "domain/guandan/guandan_event_log.h"
#include "platform/clock.h"
#include "presentation/games/guandan/guandan_effect_cues.h"

#include <QSet>
#include <functional>
#include <memory>

namespace vantrel {

class GuandanEffectQueue
{
public:
    // A card flight shows this long; a play cue its animation plus a margin.
    static constexpr std::chrono::milliseconds interactionCueDuration{1400};
    static constexpr std::chrono::milliseconds visualCueMargin{180};

    // `cleared` runs when a timer has taken a cue off the table.
    GuandanEffectQueue(std::shared_ptr<Clock> clock, std::function<void()> cleared);

    // Events that must never become cues (the log at start-up, a batch
    // received at once).
    template<typename Events> void markSeen(const Events &events)
    {
        for (const GuandanEventPtr &event : events)
            _seen.insert(event->eventId);
    }
    // Walks the whole log and shows the last unseen play and the last unseen
    // tribute or return; true when a cue was shown.
    bool queueNew(const GuandanEventLog &events);
    // Cancels both timers; the cues stay as they are.
    void dispose();

    const std::optional<GuandanVisualEffectCue> &visualCue() const { return _visual; }
    const std::optional<GuandanInteractionEffectCue> &interactionCue() const
    {
        return _interaction;
    }

    // The player a play is aimed at: the holder of the trick it beats, for a
    // four- or five-card bomb only.
    static std::optional<QString> targetPlayerId(const GuandanGameEvent &event,
                                                 const std::optional<QString> &holder);

private:
    template<typename Cue>
    void show(std::optional<Cue> &slot, std::unique_ptr<ClockTimer> &timer, Cue cue,
              std::chrono::milliseconds duration);

    std::shared_ptr<Clock> _clock;
    std::function<void()> _cleared;
    QSet<QString> _seen;
    std::optional<GuandanVisualEffectCue> _visual;
    std::optional<GuandanInteractionEffectCue> _interaction;
    std::unique_ptr<ClockTimer> _visualTimer;
    std::unique_ptr<ClockTimer> _interactionTimer;
};

} // namespace vantrel
