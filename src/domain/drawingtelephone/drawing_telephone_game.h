// One round of Drawing Telephone as an immutable value: the players in seeded
// order, one chain per player, and where the round stands. Every operation
// returns a new game or fails (ArgumentError for a value that is not
// acceptable, StateError for a move the round does not allow); every game
// value is checked against the round's invariants when it is made.
#pragma once

#include "domain/drawingtelephone/drawing_telephone_records.h"

namespace vantrel {

class DrawingTelephoneGame
{
public:
    // Checks the invariants (ArgumentError with the first broken rule).
    DrawingTelephoneGame(QList<DrawingTelephoneChain> chains, DrawingTelephonePhase phase,
                         QList<DrawingTelephonePlayer> players, int roundIndex,
                         std::optional<qint64> seed, DrawingTelephoneSettings settings);

    // A round in the prompting phase: the players ordered by the seed, one
    // chain "chain-<round>-<i>" per player with an open prompt step.
    static DrawingTelephoneGame createNewGame(const QList<DrawingTelephonePlayer> &players,
                                              qint64 seed,
                                              const DrawingTelephoneSettings &settings = {},
                                              int roundIndex = 0);
    // The next round for the same players and settings, ordered by the new seed.
    DrawingTelephoneGame newRound(qint64 seed) const;

    DrawingTelephoneGame submitPrompt(const QString &chainId, const QString &playerId,
                                      const QString &prompt) const;
    DrawingTelephoneGame submitDrawing(const QString &chainId, const QString &playerId,
                                       const QString &payload) const;
    DrawingTelephoneGame submitGuess(const QString &chainId, const QString &playerId,
                                     const QString &guess) const;
    // submitPrompt, submitDrawing or submitGuess, by the step's kind.
    DrawingTelephoneGame submitStep(DrawingTelephoneStepKind kind, const QString &chainId,
                                    const QString &playerId, const QString &payload) const;
    // The player's open step handed in empty, for a player who is not there
    // to play it: the round goes on without them. The game unchanged when
    // the player has no open step.
    DrawingTelephoneGame handInEmpty(const QString &playerId) const;
    // advance() when every active step is complete and the round is not in
    // the reveal; else the game unchanged.
    DrawingTelephoneGame advanceIfReady() const;
    // Every chain gets its next step, or the round enters the reveal.
    DrawingTelephoneGame advance() const;
    // Nothing in the reveal. ArgumentError for an unknown player.
    std::optional<DrawingTelephoneAssignment>
    currentAssignmentForPlayer(const QString &playerId) const;

    DrawingTelephonePhase phase() const { return _phase; }
    const DrawingTelephoneSettings &settings() const { return _settings; }
    const QList<DrawingTelephonePlayer> &players() const { return _players; }
    const QList<DrawingTelephoneChain> &chains() const { return _chains; }
    std::optional<qint64> seed() const { return _seed; }
    int roundIndex() const { return _roundIndex; }
    int activeStepIndex() const;
    bool isActiveRoundComplete() const;
    // StateError outside the reveal.
    const QList<DrawingTelephoneChain> &revealedChains() const;

    Json toJson() const;
    // Strict reader; the game read is checked like every other.
    static DrawingTelephoneGame fromJson(const Json &json);

    // 32-bit FNV-1a over the UTF-16 code units.
    static quint32 stableHash(const QString &text);
    static QList<DrawingTelephonePlayer> seededOrder(const QList<DrawingTelephonePlayer> &players,
                                                     qint64 seed);
    static void validatePlayers(const QList<DrawingTelephonePlayer> &players);

    bool operator==(const DrawingTelephoneGame &) const = default;

private:
    DrawingTelephoneGame copyWith(std::optional<QList<DrawingTelephoneChain>> chains,
                                  std::optional<DrawingTelephonePhase> phase) const;
    DrawingTelephoneGame submit(const QString &chainId, DrawingTelephoneStepKind kind,
                                const QString &payload, const QString &playerId) const;
    QString normalizeText(const QString &text, int limit, const QString &label) const;
    void validate() const;

    DrawingTelephonePhase _phase;
    DrawingTelephoneSettings _settings;
    QList<DrawingTelephonePlayer> _players;
    QList<DrawingTelephoneChain> _chains;
    std::optional<qint64> _seed;
    int _roundIndex;
};

} // namespace vantrel
