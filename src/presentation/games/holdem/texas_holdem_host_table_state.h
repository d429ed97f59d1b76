// What the host's own seat at its Hold'em table holds and does apart from
// drawing: the hand shown, the local player's actions, robot turns after them,
// new hands, the raise target, the chip flight of the local seat, and the
// sounds and voice lines of each moment. The session controller belongs to
// the owner; every change ends with changed() and stateChanged() reports the
// changes made here (the owner then pushes the seats their views).
#pragma once

#include "application/holdem/texas_holdem_robot_turns.h"
#include "application/holdem/texas_holdem_session_controller.h"
#include "application/holdem/texas_holdem_sound_effects.h"
#include "presentation/games/holdem/holdem_raise_rules.h"
#include "presentation/games/holdem/holdem_table_model.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class TexasHoldemHostTableState : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 bigPotThreshold = 160;

    struct Inputs
    {
        QString localPlayerId = QStringLiteral("player-1");
        // True for a seat that no device holds.
        std::function<bool(const QString &playerId)> canAutoActForPlayer;
        std::shared_ptr<TexasHoldemSoundEffects> sounds;
        QString localeTag = QStringLiteral("en");
        // The seed of each new hand; empty (or none answered) shuffles from
        // the secure source, as every hand at a LAN table does.
        std::function<std::optional<qint64>()> seedSource;
    };

    // Shows the controller's hand, dealing one when it has none, and starts
    // the table music.
    TexasHoldemHostTableState(TexasHoldemSessionController &controller, Inputs inputs,
                              QObject *parent = nullptr);
    ~TexasHoldemHostTableState() override;

    const TexasHoldemHandState &hand() const { return _state; }
    TexasHoldemSessionController &controller() const { return _controller; }
    const QString &localPlayerId() const { return _inputs.localPlayerId; }
    // -1 when the local player has no seat in the hand.
    int localSeatIndex() const;
    bool isLocalTurn() const;
    bool isLocalPlayerEliminated() const;
    bool canStartNextHand() const;
    const std::optional<HoldemChipFlight> &chipFlight() const { return _chipFlight; }
    std::optional<HoldemRaiseBounds> raiseBounds() const;
    qint64 raiseTarget() const;
    void setRaiseTarget(qint64 value);

    // The local player's button press; ignored unless it is its turn. A
    // raise goes to `raiseTo` when given (snapped into the bounds), else to
    // raiseTarget().
    void applyLocal(TexasHoldemActionType type, std::optional<qint64> raiseTo = std::nullopt);
    // Deals the next hand (a hand still running is abandoned).
    void resetHand();
    // The owner changed the table (a remote seat acted): show it again.
    void refresh();
    // Speaks "your turn" once when the table first shows at the local turn.
    void considerOpeningCue();

Q_SIGNALS:
    void changed();
    // This state changed the table.
    void stateChanged();

private:
    TexasHoldemHandState applySessionAction(const TexasHoldemAction &action);
    void advanceRobots();
    bool startNewHand();
    void playSoundForAction(TexasHoldemActionType type);
    void playStateVoiceCues(TexasHoldemStreet previousStreet, bool wasLocalTurn);
    void playResultSoundIfNeeded();
    void playAwardSoundIfNeeded();
    void play(QCoro::Task<void> task);

    TexasHoldemSessionController &_controller;
    Inputs _inputs;
    TexasHoldemHandState _state;
    qint64 _nextChipFlightId = 0;
    std::optional<HoldemChipFlight> _chipFlight;
    QTimer _chipFlightTimer;
    std::optional<qint64> _chosenRaiseTarget;
    bool _openingCueConsidered = false;
    std::optional<QString> _lastAwardId;
};

} // namespace vantrel
