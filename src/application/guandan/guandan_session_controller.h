// The model of one Guandan table on this device, built as an event log.
//
// Commands check their rules, make an event and fold it; events from other
// devices enter through applyPublicEvent, which cuts them for the local
// viewer, checks them against the table and folds them. After every accepted
// event the controller publishes a new immutable state and emits changed()
// synchronously (folds nest, and every nested fold publishes). The events
// this device creates go out on outboundEvent: asynchronously, once each, in
// log order. The controller knows no transport, timer or screen.
//
// Events from peers are dropped, with one diagnostic line, when their actor
// fields disagree with their sender, when a play, pass, tribute or return
// breaks the rules this device can check (turn, cards in a known hand or
// count, recognition, beat, tribute and return cards), when a join or team
// assignment would take another player's seat or give a seat the wrong team,
// and when they replay the sender, type and sequence of an accepted event.
// Which device may speak for which participant is the session screen's check.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "platform/errors.h"

#include <QObject>
#include <QSet>
#include <functional>

namespace vantrel {

class GuandanSessionController : public QObject
{
    Q_OBJECT
public:
    // Given the seed the table derives for a deal (the deal-seed proof's,
    // the room's or the round's), answers the seed the shuffle uses.
    using DealSeedSource = std::function<quint64(quint64 derivedSeed)>;
    using Clock = std::function<QDateTime()>;

    // Mixes 64 bits of the secure random source into the derived seed, so no
    // other device can recompute the hidden hands from public data.
    static DealSeedSource secureDealSeeds();
    // The derived seed as it stands: the same table state deals the same
    // cards (tests and replays).
    static DealSeedSource derivedDealSeeds();

    // A non-player role ignores `localPlayerId`; a player session's viewer is
    // its player.
    GuandanSessionController(std::optional<QString> localPlayerId, GuandanParticipantRole role,
                             std::optional<QString> localViewerId = std::nullopt,
                             QObject *parent = nullptr);

    void setDealSeedSource(DealSeedSource source) { _dealSeeds = std::move(source); }
    void setClock(Clock clock) { _clock = std::move(clock); }

    const GuandanSessionState &state() const { return _state; }

    // Folds an event from another device; false when it was dropped.
    bool applyPublicEvent(const GuandanEventPtr &event);
    // The event as the viewer may see it (its own hand and the hands shown
    // to it). Without a player id, the viewer's own id when it is a player.
    GuandanEventPtr publicEventForViewer(const GuandanEventPtr &event,
                                         const std::optional<QString> &viewerParticipantId,
                                         const std::optional<QString> &viewerPlayerId = {}) const;
    // Nothing goes out afterwards and changed() has no listeners; commands
    // still fold.
    void dispose();

    // Room, seats, teams, readiness. Failed checks throw StateError.
    void reset();
    void createLocalRoom(const GuandanRoomAssistSettings &settings, const GuandanParticipant &host,
                         const std::optional<QString> &requestedRoomId, const QString &title);
    void leaveAndCreateLocalRoom(const GuandanRoomAssistSettings &settings,
                                 const GuandanParticipant &host,
                                 const std::optional<QString> &requestedRoomId,
                                 const QString &title);
    void joinLocalParticipant(const GuandanParticipant &participant, const QString &roomId);
    // A participant learned elsewhere (robots, nearby peers): folded here
    // only, under an id every device that learns of it makes alike.
    void applyDiscoveredParticipant(const GuandanParticipant &participant);
    void leaveLocalParticipant(const QString &participantId);
    void setLocalPlayerId(const QString &playerId);
    void changeLocalSeat(GuandanSeat seat);
    void assignLocalTeammate(const QString &teammatePlayerId,
                             const std::optional<QString> &captainPlayerId = std::nullopt);
    void assignRandomLocalTeammate();
    void markLocalReady();
    void setLocalHandVisibleToViewer(bool visible, const QString &viewerParticipantId);
    void changeLocalRoomSettings(const GuandanRoomAssistSettings &settings,
                                 const std::optional<QString> &title = std::nullopt);
    void playLocalBanterPhrase(const QString &phraseId);

    // Turns, tricks, tribute and return.
    void playCardsForPlayer(const QList<GuandanCard> &cards, const QString &playerId);
    void playLocalCards(const QList<GuandanCard> &cards);
    void passTurnForPlayer(const QString &playerId);
    void passLocalTurn();
    void tributeCardForPlayer(const GuandanCard &card, const QString &playerId,
                              const std::optional<QString> &toPlayerId = std::nullopt);
    void tributeLocalCard(const GuandanCard &card);
    void returnCardForPlayer(const GuandanCard &card, const QString &playerId,
                             const std::optional<QString> &toPlayerId = std::nullopt);
    void returnLocalCard(const GuandanCard &card);
    // Deals the round after scoring, with its tribute plan.
    void startNextRound();

    // The cards a robot or a timed-out player plays next; nothing to pass.
    std::optional<QList<GuandanCard>> recommendedPlayCardsForPlayer(const QString &playerId) const;
    // The tribute a robot pays and the card it returns.
    std::optional<GuandanCard> highestTributeCard(const QList<GuandanCard> &hand) const;
    std::optional<GuandanCard> preferredReturnCard(const QList<GuandanCard> &hand) const;

    // "round-<n>-<level>": the round that deal-seed commitments count for.
    QString currentDealRoundId() const;
    // 31-bit FNV-1a of the room id.
    quint32 stableRoomSeed() const;
    // 31-bit FNV-1a of the room id, last sequence, level and log length.
    quint32 stableRoundSeed() const;
    // Sends the events still waiting for the next loop turn now (a screen
    // that is closing says its last).
    void flushOutbound();

Q_SIGNALS:
    void changed();
    void outboundEvent(const vantrel::GuandanEventPtr &event);

private:
    // The working table: the published fields, participants by id, and
    // what is never published.
    struct Table : GuandanTableFields
    {
        InsertionOrderedMap<GuandanParticipant> participants;
        // The participant who created the room: the only one who deals.
        QString hostParticipantId;
        // Never published.
        GuandanTextMap localDealNonces;
        QSet<QString> eventIds;
        QSet<QString> replayKeys;
        QSet<QString> refusalsLogged;
    };
    struct DealSeedProof
    {
        QString roundId;
        quint32 seed = 0;
        QString seedHash;
        GuandanTextMap commitments;
        GuandanTextMap reveals;
    };
    struct TributePlan
    {
        GuandanTextMap targets;
        std::optional<QString> leadPlayerId;
    };
    // How much a rule check may assume: a command knows its own hands; a
    // peer's event is checked against what this device knows.
    enum class CheckFor
    {
        command,
        peer
    };
    class OutboundScope;

    // Folding (guandan_session_controller.cpp).
    bool applyEvent(const GuandanEventPtr &event);
    bool applyLocalEvent(const GuandanEventPtr &event);
    bool dropsSilently(const GuandanGameEvent &event) const;
    void foldEvent(const GuandanGameEvent &event);
    void foldTeamsAssigned(const GuandanTeamsAssignedEvent &event);
    void foldPlayerReady(const GuandanPlayerReadyEvent &event);
    void foldDealSeedCommit(const GuandanDealSeedCommitEvent &event);
    void foldDealSeedReveal(const GuandanDealSeedRevealEvent &event);
    void foldHandVisibility(const GuandanHandVisibilityEvent &event);
    void foldDeal(const GuandanDealEvent &event);
    void foldPlay(const GuandanPlayEvent &event);
    void foldScore(const GuandanScoreEvent &event);
    void foldSnapshot(const GuandanSnapshotEvent &event);
    void removePlayer(const QString &playerId);
    void applySeatChanged(const GuandanSeatChangedEvent &event);
    void publishState();
    void queueOutbound(qsizetype from);

    // Identity, numbering, lineup (guandan_session_controller.cpp).
    QDateTime now() const;
    QString effectiveRoomId() const;
    QString actorOrDefault(const std::optional<QString> &actor) const;
    template<typename Event>
    std::shared_ptr<Event> newEvent(const QString &kind, const std::optional<QString> &actor,
                                    const QString &senderId);
    QList<GuandanParticipant> players() const;
    QList<GuandanParticipant> orderedPlayersBySeat() const;
    std::optional<GuandanParticipant> participantInSeat(GuandanSeat seat) const;
    bool hasCompleteLineup() const;
    bool hasAllPlayersReady() const;
    // Whether this device created the room and so deals its rounds.
    bool hostsHere() const;
    const QString &requireLocalPlayerId() const;
    std::optional<QString> playerIdForViewer(const std::optional<QString> &viewerId) const;
    QStringList visibleHandPlayerIdsForViewer(const std::optional<QString> &viewerId) const;

    // Deal seeds and the first deal (guandan_session_room_commands.cpp).
    QString localDealNonce(const QString &roundId);
    void commitLocalDealSeedIfNeeded();
    void maybeRevealLocalDealSeed();
    void maybeDealReadyRoom();
    bool commitRobotDealSeedsIfNeeded(const QList<GuandanParticipant> &bySeat);
    std::optional<DealSeedProof>
    dealSeedProofForPlayers(const QList<GuandanParticipant> &bySeat) const;
    bool hasRemoteHumanDealSeedCommit(const QList<GuandanParticipant> &bySeat) const;
    GuandanHands dealHandsForPlayers(const QList<GuandanParticipant> &bySeat,
                                     quint64 derivedSeed) const;
    QList<GuandanParticipant> arrangedTeamParticipants(const QString &captainId,
                                                       const QString &teammateId) const;
    QString discoveredJoinId(const QString &participantId) const;

    // Turns, tricks, tribute and return (guandan_session_round_commands.cpp).
    QList<GuandanParticipant> turnOrderedPlayers() const;
    bool playerCanReceiveTurn(const QString &playerId) const;
    std::optional<QString>
    nextTurnPlayerIdAfter(const QString &playerId,
                          const std::optional<QString> &suggested = {}) const;
    void applyPassEvent(const GuandanPassEvent &event);
    void removeCardsFromKnownHand(const QString &playerId, const QList<GuandanCard> &cards);
    void transferKnownCard(const GuandanCard &card, const QString &from, const QString &to);
    void rememberFinishedPlayer(const QString &playerId);
    void foldTribute(const GuandanTributeEvent &event);
    void foldReturn(const GuandanReturnEvent &event);
    bool hasPendingTributeOrReturn() const;
    GuandanTextMap tributeTargetsFromDeal(const GuandanDealEvent &deal) const;
    GuandanTextMap tributeTargetsFromSnapshot(const GuandanSnapshotEvent &snapshot) const;
    bool isSameTeamTributeExchange(const GuandanGameEvent &event) const;
    bool isRoundActionAfterSettlement(const GuandanGameEvent &event) const;
    bool isDuplicateRoundScore(const GuandanGameEvent &event) const;
    std::optional<QString> teamIdForPlayerId(const QString &playerId) const;
    bool knownSameTeam(const QString &a, const QString &b) const;
    std::optional<GuandanParticipant> participantByPlayerId(const QString &playerId) const;
    int handCountForPlayer(const QString &playerId) const;
    int rankPower(const GuandanCard &card) const;
    bool isRequiredTributeCard(const QString &playerId, const GuandanCard &card) const;
    std::optional<QString> defaultTributeTargetFor(const QString &playerId) const;
    bool isValidReturnCard(const QString &playerId, const GuandanCard &card) const;
    std::optional<GuandanCard> lowestCard(const QList<GuandanCard> &hand) const;
    // The checks of each round action: the refusal sentence, or nothing.
    std::optional<QString> handRefusal(const QString &playerId, const QList<GuandanCard> &cards,
                                       CheckFor check) const;
    std::optional<QString> playRefusal(const QString &playerId, const QList<GuandanCard> &cards,
                                       CheckFor check,
                                       std::optional<GuandanCombination> *recognized) const;
    std::optional<QString> passRefusal(const QString &playerId) const;
    // A tribute or a return.
    template<typename Event>
    void exchangeCard(const GuandanCard &card, const QString &playerId,
                      const std::optional<QString> &receiver);
    std::optional<QString> cardExchangeRefusal(GuandanGameEventType kind, const GuandanCard &card,
                                               const QString &playerId,
                                               const std::optional<QString> &toPlayerId,
                                               CheckFor check) const;

    // Settlement and next round (guandan_session_settlement.cpp).
    void maybeSettleFinishedRound();
    std::optional<QStringList> settledFinishOrderIfRoundComplete() const;
    QList<GuandanRoundHistoryEntry> currentRoundHistoryEntries() const;
    std::optional<QDateTime> currentRoundStartedAt() const;
    void rememberRoundSummary(const GuandanRoundSummary &summary);
    void rememberRoundArchive(const GuandanRoundArchive &archive);
    TributePlan nextRoundTributePlan(const GuandanHands &hands) const;
    bool hasAntiTributeCards(const GuandanHands &hands, const QStringList &payers) const;
    int seatOrderForPlayer(const QString &playerId) const;

    // Events from peers (guandan_peer_event_check.cpp).
    std::optional<QString> peerEventRefusal(const GuandanGameEvent &event) const;
    std::optional<QString> dealRefusal(const GuandanDealEvent &deal) const;
    static QString replayKey(const GuandanGameEvent &event);

    GuandanParticipantRole _role;
    std::optional<QString> _localPlayerId;
    std::optional<QString> _localViewerId;
    Table _table;
    GuandanSessionState _state;
    DealSeedSource _dealSeeds = secureDealSeeds();
    Clock _clock;

    // Outbound: events from `_outboundFrom` on are published when the
    // outermost local or public fold ends, except received ones.
    int _outboundDepth = 0;
    qsizetype _outboundFrom = 0;
    QSet<QString> _notOutbound;
    QList<GuandanEventPtr> _outboundQueue;
    bool _flushScheduled = false;
    bool _disposed = false;
};

template<typename Event>
inline std::shared_ptr<Event>
GuandanSessionController::newEvent(const QString &kind, const std::optional<QString> &actor,
                                   const QString &senderId)
{
    const qint64 sequence = _table.lastSequence + 1;
    auto event = std::make_shared<Event>();
    event->eventId = QStringLiteral("local-") + actorOrDefault(actor) + u'-' +
                     QString::number(sequence) + u'-' + kind;
    event->roomId = effectiveRoomId();
    event->senderId = senderId;
    event->sequence = sequence;
    event->createdAt = now();
    return event;
}

} // namespace vantrel
