// The audible and written feedback of a Guandan table: each new event's
// sounds, the state cues that sound once (turn start, tribute and return due,
// low cards, round result, places, catch wind), and the join and leave toasts.
// Every event id and every cue key is handled once for the life of the table.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "application/guandan/guandan_sound_effects.h"
#include "platform/clock.h"

#include <QSet>
#include <functional>
#include <memory>

namespace vantrel {

struct GuandanSessionFeedbackHooks
{
    std::shared_ptr<Clock> clock;
    // The sound player in use; none is silence.
    std::function<std::shared_ptr<GuandanSoundEffects>()> sounds;
    // The local player's voice pack.
    std::function<GuandanVoicePack()> localVoicePack;
    std::function<void(const QString &)> toast;
};

class GuandanSessionFeedback
{
public:
    explicit GuandanSessionFeedback(GuandanSessionFeedbackHooks hooks);
    ~GuandanSessionFeedback();

    // Start-up: the events already in the log never sound or toast; a settled
    // round's result and places sound once.
    void start(const GuandanSessionState &state);
    // One published state: event sounds, toasts, then the state cues.
    void handle(const GuandanSessionState &state);

    void playNewSoundEffects(const GuandanSessionState &state);
    void showNewTableNotifications(const GuandanSessionState &state);
    static bool shouldPlayStateSoundEffects(const GuandanSessionState &state);
    void playStateSoundEffects(const GuandanSessionState &state);

    // The participant's name for a join or leave, also once it has left.
    static QString displayNameForPlayerEvent(const GuandanSessionState &state,
                                             const QString &playerId);
    static bool sameTeam(const GuandanSessionState &state, const QString &a, const QString &b);
    // The newest deal's event id, else the room id, else "unstarted".
    static QString currentRoundSoundKey(const GuandanSessionState &state);

private:
    void play(const std::shared_ptr<GuandanSoundEffects> &sounds, const QString &name);
    void playLater(const std::shared_ptr<GuandanSoundEffects> &sounds, const QString &name,
                   std::chrono::milliseconds delay);
    // Plays the cue once per key.
    void cue(const std::shared_ptr<GuandanSoundEffects> &sounds, const QString &key,
             const QString &name, std::chrono::milliseconds delay = {});
    void playRoundResultAndPlacements(const GuandanSessionState &state,
                                      const std::shared_ptr<GuandanSoundEffects> &sounds);

    GuandanSessionFeedbackHooks _hooks;
    QSet<QString> _seenSoundEventIds;
    QSet<QString> _seenNotificationEventIds;
    QSet<QString> _playedStateSoundKeys;
    // Delayed sounds; dropped with the table.
    struct DelayedSound
    {
        std::unique_ptr<ClockTimer> timer;
        std::shared_ptr<bool> fired;
    };
    std::vector<DelayedSound> _delayed;
};

} // namespace vantrel
