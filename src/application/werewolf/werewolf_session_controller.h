// The engine of the one Werewolf game a device hosts and moderates. Every
// action of the moderator or of a LAN seat goes through one checked operation;
// a refused one changes nothing and leaves the notice invalidAction. Every
// operation, refused ones included, ends with exactly one changed().
#pragma once

#include "domain/werewolf/werewolf_rules.h"
#include "domain/werewolf/werewolf_table_snapshot.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace vantrel {

class WerewolfSessionController : public QObject
{
    Q_OBJECT

public:
    // Draws the seed of each deal. Roles are hidden from the other devices, so
    // the default draws from the secure random source; tests and the
    // demonstration pass a fixed one.
    using SeedSource = std::function<quint64()>;

    // Deals at once; ArgumentError when the deal refuses the names or settings.
    WerewolfSessionController(const QStringList &names, const WerewolfRoomSettings &settings,
                              SeedSource seedSource = {}, QObject *parent = nullptr);

    // The seed of the current deal.
    quint64 seed() const { return _seed; }
    const WerewolfGameState &state() const { return _state; }
    WerewolfNotice notice() const { return _notice; }

    // A fresh game: night of round 1. Fails with the deal's error before
    // anything changes (no notification then).
    void startNewGame(const QStringList &names, const WerewolfRoomSettings &settings);
    void chooseWerewolfTarget(const QString &playerId);
    // Nothing is the seer's (or doctor's) skip.
    void chooseSeerTarget(const std::optional<QString> &playerId);
    void chooseDoctorProtection(const std::optional<QString> &playerId);
    // Fills the night's missing choices by seat order.
    bool autoFillNightActions();
    bool resolveNight();
    bool markCurrentSpeakerHeard();
    bool finishDiscussion();
    bool beginVoting();
    // The target comes first; a later vote of the same voter replaces it.
    void castVote(const QString &targetId, const QString &voterId);
    // Every living seat votes out the first living werewolf.
    bool autoFillVotes();
    bool resolveVote();

    // Living seats that are not werewolves, in seat order.
    WerewolfPlayers selectableNightTargets() const;
    bool hasLivingSeer() const;
    bool hasLivingDoctor() const;
    WerewolfTableSnapshot snapshotFor(const std::optional<QString> &viewerPlayerId) const;

Q_SIGNALS:
    void changed();

private:
    bool isAlive(const QString &playerId) const;
    bool hasLiving(WerewolfRole role) const;
    void accept(WerewolfGameState next, WerewolfNotice notice = WerewolfNotice::none);
    bool markInvalid();

    SeedSource _seedSource;
    quint64 _seed = 0;
    WerewolfGameState _state;
    WerewolfNotice _notice = WerewolfNotice::none;
};

} // namespace vantrel
