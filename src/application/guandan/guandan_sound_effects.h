// The sound layer of a Guandan table: one event of the table's log becomes a
// short timed sequence of packaged sounds (effects, and voice lines in the
// acting player's voice pack), filtered by the table's mute mode.
#pragma once

#include "application/guandan/guandan_audio_assets.h"
#include "domain/guandan/guandan_game_event.h"
#include "domain/guandan/guandan_participant.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace vantrel {

class GuandanPlayEvent;

enum class GuandanSoundMuteMode
{
    none,
    voice,
    effects,
    all
};

struct GuandanTimedAudioAsset
{
    // The full packaged path, "assets/...".
    QString assetPath;
    // From the start of the sequence; 0 plays at once, in list order.
    int delayMs = 0;

    friend bool operator==(const GuandanTimedAudioAsset &,
                           const GuandanTimedAudioAsset &) = default;
};

// What voice selection needs to know of the table, made per event.
struct GuandanSoundContext
{
    QList<GuandanParticipant> participants;
    // The packs chosen explicitly.
    QHash<QString, GuandanVoicePack> voicePacksByPlayerId;

    GuandanVoicePack voicePackForPlayer(const QString &playerId) const;
};

class GuandanSoundEffects : public QObject
{
public:
    static constexpr int voiceCalloutShiftMs = 240;

    GuandanSoundEffects(QString localeTag, GuandanSoundMuteMode muteMode,
                        QObject *parent = nullptr);

    const QString &localeTag() const { return _localeTag; }
    GuandanSoundMuteMode muteMode() const { return _muteMode; }

    // Plays the event's sequence: zero-delay steps in order (each awaited),
    // later steps on timers that do nothing once this object is gone or
    // disposed. Completes once every zero-delay step has started.
    QCoro::Task<void> playForEvent(GuandanEventPtr event, GuandanSoundContext context);
    QList<GuandanTimedAudioAsset> timedAssetsForEvent(const GuandanGameEvent &event,
                                                      const GuandanSoundContext &context) const;
    std::optional<QString> assetForEvent(const GuandanGameEvent &event,
                                         const GuandanSoundContext &context) const;

    // Never fail.
    virtual QCoro::Task<void> playAsset(QString assetPath) = 0;
    virtual QCoro::Task<void> playCardSelect() = 0;
    virtual QCoro::Task<void> dispose() = 0;

    // Voice lines, banter and rank callouts; everything else is an effect.
    static bool isVoiceAsset(const QString &assetPath);
    bool shouldPlayAsset(const QString &assetPath) const;

protected:
    bool isDisposed() const { return _disposed; }
    void markDisposed() { _disposed = true; }

private:
    std::optional<QList<GuandanTimedAudioAsset>>
    timedSequenceForEvent(const GuandanGameEvent &event, const GuandanSoundContext &context) const;
    std::optional<QList<GuandanTimedAudioAsset>>
    playSequence(const GuandanPlayEvent &play, const GuandanSoundContext &context) const;

    QString _localeTag;
    GuandanSoundMuteMode _muteMode;
    bool _disposed = false;
};

} // namespace vantrel
