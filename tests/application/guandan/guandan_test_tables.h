// Events and tables made by hand for the Guandan controller tests.
#pragma once

#include "application/guandan/guandan_session_controller.h"
#include "support/guandan_cards.h"

#include <QSignalSpy>

namespace vantrel::test {

template<typename Event>
std::shared_ptr<Event> gdEvent(const QString &id, const QString &sender, qint64 sequence = 1)
{
    auto event = std::make_shared<Event>();
    event->eventId = id;
    event->roomId = QStringLiteral("room-1");
    event->senderId = sender;
    event->sequence = sequence;
    event->createdAt = QDateTime::currentDateTime();
    return event;
}

inline GuandanParticipant gdPlayer(const QString &id, std::optional<GuandanSeat> seat,
                                   bool robot = false)
{
    GuandanParticipant participant;
    participant.id = id;
    participant.displayName = id;
    participant.seat = seat;
    if (seat)
        participant.teamId = teamIdForSeat(*seat);
    participant.isRobot = robot;
    return participant;
}

// A table in play made from a snapshot: n, e, s, w hold the given hands
// (cards written as in guandan_cards.h) and are seated in that order. The
// local viewer is granted every hand so commands can act for anyone.
struct GuandanTableSetup
{
    const char *north = "";
    const char *east = "";
    const char *south = "";
    const char *west = "";
    GuandanRank level = GuandanRank::two;
    GuandanGamePhase phase = GuandanGamePhase::playing;
    std::optional<QString> turn = QStringLiteral("n");
    std::optional<GuandanPlayedTurn> lead;
    // Counts to use instead of the hand sizes (by player id).
    GuandanCounts counts;
    GuandanTextMap pendingTributes;
    GuandanTextMap pendingReturns;
};

inline std::shared_ptr<GuandanSnapshotEvent> gdSnapshot(const GuandanTableSetup &setup,
                                                        const QString &viewer = QStringLiteral("n"))
{
    auto snapshot =
        gdEvent<GuandanSnapshotEvent>(QStringLiteral("snapshot-1"), QStringLiteral("n"));
    const std::pair<QString, const char *> hands[] = {{QStringLiteral("n"), setup.north},
                                                      {QStringLiteral("e"), setup.east},
                                                      {QStringLiteral("s"), setup.south},
                                                      {QStringLiteral("w"), setup.west}};
    QStringList others;
    for (qsizetype i = 0; i < 4; ++i) {
        const auto &[id, cards] = hands[i];
        snapshot->participants.append(gdPlayer(id, guandanSeats[size_t(i)]));
        snapshot->handsByPlayerId.insert(id, gdCards(cards));
        snapshot->handCountsByPlayerId.insert(id,
                                              setup.counts.valueOr(id, int(gdCards(cards).size())));
        snapshot->readyPlayerIds.append(id);
        if (id != viewer)
            others.append(id);
    }
    snapshot->handVisibilityByViewerId.insert(viewer, others);
    snapshot->phase = setup.phase;
    snapshot->levelRank = setup.level;
    snapshot->dealerPlayerId = QStringLiteral("n");
    snapshot->currentTurnPlayerId = setup.turn;
    snapshot->activeTrickLead = setup.lead;
    if (setup.lead)
        snapshot->playedTurns.append(*setup.lead);
    snapshot->pendingTributeTargetsByPlayerId = setup.pendingTributes;
    snapshot->pendingReturnTargetsByPlayerId = setup.pendingReturns;
    return snapshot;
}

// A player session of `viewer` on a table made from `setup`.
inline std::unique_ptr<GuandanSessionController>
gdTable(const GuandanTableSetup &setup, const QString &viewer = QStringLiteral("n"))
{
    auto controller =
        std::make_unique<GuandanSessionController>(viewer, GuandanParticipantRole::player);
    controller->setDealSeedSource(GuandanSessionController::derivedDealSeeds());
    controller->applyPublicEvent(gdSnapshot(setup, viewer));
    return controller;
}

inline GuandanPlayedTurn gdTurn(const QString &player, const char *cards,
                                const QString &pattern = QStringLiteral("single"))
{
    return {player, gdCards(cards), pattern, 1};
}

// The text of the StateError a call raises, or empty.
template<typename Call> QString gdRefusal(Call call)
{
    try {
        call();
    } catch (const StateError &error) {
        return error.text();
    }
    return {};
}

} // namespace vantrel::test
