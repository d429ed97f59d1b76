/*
 * Plays Guandan among several session controllers without screens or a network. An event one
 * controller sends out is cut for each other controller's player, turned to JSON and back, and
 * applied there. Each change a controller reports has its state checked and, while auto-play is
 * on, queues one move for that device on the event loop. The first device is the host: it opens
 * the room, acts for the robots and starts the following rounds. Broken invariants and exceptions
 * gather in _problems, which ends play early and makes playToFinish() return false.
 */
#include "support/guandan_table_harness.h"

#include "support/await.h"
#include "support/json_text.h"

#include <QMetaObject>

namespace vantrel::test {

using namespace Qt::StringLiterals;

namespace {

GuandanParticipant player(const QString &id, GuandanSeat seat, bool robot = false)
{
    GuandanParticipant participant;
    participant.id = id;
    participant.displayName = id;
    participant.seat = seat;
    participant.isRobot = robot;
    return participant;
}

} // namespace

GuandanTableHarness::GuandanTableHarness(const QStringList &playerIds, const QStringList &robotIds,
                                         GuandanSessionController::DealSeedSource seeds)
    : _robotIds(robotIds)
{
    for (const auto &id : playerIds) {
        Device device;
        device.controller =
            std::make_unique<GuandanSessionController>(id, GuandanParticipantRole::player);
        device.controller->setDealSeedSource(seeds);
        device.drivenPlayerIds = {id};
        _devices.push_back(std::move(device));
    }
    // Robots have no controller of their own; the first device makes their moves, so at least one
    // player id is needed.
    _devices.front().drivenPlayerIds += robotIds;
    for (qsizetype i = 0; i < deviceCount(); ++i)
        connectDevice(i);
}

GuandanTableHarness::~GuandanTableHarness() = default;

GuandanSessionController &GuandanTableHarness::controller(qsizetype device) const
{
    return *_devices[size_t(device)].controller;
}

void GuandanTableHarness::connectDevice(qsizetype index)
{
    auto *sender = _devices[size_t(index)].controller.get();
    connect(sender, &GuandanSessionController::outboundEvent, this,
            [this, index, sender](const GuandanEventPtr &event) {
                for (qsizetype j = 0; j < deviceCount(); ++j) {
                    if (j == index)
                        continue;
                    auto &receiver = controller(j);
                    // Each receiver gets its own copy, cut for its local player. The counter thus
                    // counts deliveries, not events: with four devices one event adds 3.
                    const auto viewer = receiver.state().localPlayerId;
                    // Written and read back, as the event crosses the network.
                    const auto cut = sender->publicEventForViewer(event, viewer);
                    receiver.applyPublicEvent(
                        GuandanGameEvent::fromJson(overTheWire(cut->toJson())));
                    ++_delivered;
                }
            });
    connect(sender, &GuandanSessionController::changed, this, [this, index] {
        // The state is checked as it stands at this change, before the queued move can alter it.
        checkInvariants(index);
        scheduleTick(index);
    });
}

void GuandanTableHarness::seatAndReady()
{
    const QList<GuandanSeat> seats = {GuandanSeat::north, GuandanSeat::east, GuandanSeat::south,
                                      GuandanSeat::west};
    auto &host = controller(0);
    const QString hostId = *host.state().localPlayerId;
    host.createLocalRoom({}, player(hostId, GuandanSeat::north), _roomId, u"Harness"_s);
    // One seat counter runs on from the devices to the robots: with two devices and two robots,
    // the second device gets east and the robots south and west. Devices and robots together must
    // make four, as the wait before marking ready asks for exactly four players.
    qsizetype seat = 1;
    for (qsizetype i = 1; i < deviceCount(); ++i) {
        const QString id = *controller(i).state().localPlayerId;
        host.joinLocalParticipant(player(id, seats[seat++]), _roomId);
    }
    for (const auto &robot : _robotIds)
        host.applyDiscoveredParticipant(player(robot, seats[seat++], true));
    // Let every device fold the room before the lineup is fixed.
    waitUntil([&] {
        for (qsizetype i = 0; i < deviceCount(); ++i) {
            if (controller(i).state().participants.size() < deviceCount())
                return false;
        }
        return true;
    });
    const auto lineup = host.state().players();
    host.assignLocalTeammate(lineup[2].id);
    // No controller speaks for a robot, so its ready event is built by hand and applied at the
    // host. The sequence is read again for each robot, to follow whatever the host has applied by
    // then.
    for (const auto &robot : _robotIds) {
        auto ready = std::make_shared<GuandanPlayerReadyEvent>();
        ready->eventId = u"auto-ready-"_s + robot;
        ready->roomId = _roomId;
        ready->senderId = robot;
        ready->sequence = host.state().lastSequence + 1;
        ready->createdAt = QDateTime::currentDateTime();
        ready->playerId = robot;
        ready->isReady = true;
        host.applyPublicEvent(ready);
    }
    // Runs from the last device down, so the host marks itself ready after everyone else. Each
    // device first waits until it sees all four players.
    for (qsizetype i = deviceCount() - 1; i >= 0; --i) {
        waitUntil([&] { return controller(i).state().players().size() == 4; });
        controller(i).markLocalReady();
    }
}

void GuandanTableHarness::setAutoPlay(bool enabled)
{
    _autoPlay = enabled;
    // A table at rest reports no change, so every device is given a first tick here. Switching off
    // cancels nothing: a tick already queued sees the flag and returns.
    for (qsizetype i = 0; i < deviceCount(); ++i)
        scheduleTick(i);
}

bool GuandanTableHarness::playToFinish(int maxRounds, std::chrono::milliseconds timeout)
{
    setAutoPlay(true);
    const bool done = waitUntil(
        [&] {
            bool finished = true;
            for (qsizetype i = 0; i < deviceCount(); ++i) {
                const auto &state = controller(i).state();
                // One device with enough scored rounds ends the wait, as does any problem; the
                // finished phase must be reached by all devices.
                if (state.roundSummaries.size() >= maxRounds || !_problems.isEmpty())
                    return true;
                finished = finished && state.phase == GuandanGamePhase::finished;
            }
            return finished;
        },
        timeout);
    setAutoPlay(false);
    return done && _problems.isEmpty();
}

void GuandanTableHarness::scheduleTick(qsizetype index)
{
    Device &device = _devices[size_t(index)];
    // Many changes in a row lead to one queued tick per device. The move runs later from the event
    // loop, not inside the controller's own signal.
    if (!_autoPlay || device.tickScheduled)
        return;
    device.tickScheduled = true;
    QMetaObject::invokeMethod(
        this, [this, index] { tick(index); }, Qt::QueuedConnection);
}

void GuandanTableHarness::tick(qsizetype index)
{
    Device &device = _devices[size_t(index)];
    // Cleared before anything else, so the change caused by this move can queue the next tick;
    // otherwise play would stop after one move.
    device.tickScheduled = false;
    if (!_autoPlay)
        return;
    auto &table = *device.controller;
    const auto &state = table.state();
    const QString local = *state.localPlayerId;
    try {
        // Card returns and tributes come before ordinary turns. A tick makes one move and returns,
        // leaving the next to the tick its change queues.
        for (const auto &id : device.drivenPlayerIds) {
            const auto hand = state.handsByPlayerId.valueOr(id, {});
            if (state.pendingReturnTargetsByPlayerId.contains(id)) {
                table.returnCardForPlayer(*table.preferredReturnCard(hand), id);
                return;
            }
            if (state.pendingTributeTargetsByPlayerId.contains(id)) {
                table.tributeCardForPlayer(*table.highestTributeCard(hand), id);
                return;
            }
        }
        if (state.phase == GuandanGamePhase::playing && state.currentTurnPlayerId &&
            device.drivenPlayerIds.contains(*state.currentTurnPlayerId)) {
            // Copied, because the state is a live reference and the move may change whose turn it
            // is.
            const QString id = *state.currentTurnPlayerId;
            const auto cards = table.recommendedPlayCardsForPlayer(id);
            if (cards && id == local)
                table.playLocalCards(*cards);
            else if (cards)
                table.playCardsForPlayer(*cards, id);
            else if (id == local)
                table.passLocalTurn();
            else
                table.passTurnForPlayer(id);
            return;
        }
        // The host deals every round.
        if (state.phase == GuandanGamePhase::scoring && !state.finishedPlayerIds.isEmpty() &&
            index == 0) {
            table.startNextRound();
        }
    } catch (const std::exception &error) {
        // An exception must not leave the event loop's callback; recorded here, it ends the wait
        // in playToFinish().
        _problems.append(u"device %1: %2"_s.arg(index).arg(QString::fromUtf8(error.what())));
    }
}

void GuandanTableHarness::checkInvariants(qsizetype index)
{
    const auto &state = controller(index).state();
    const QStringList &driven = _devices[size_t(index)].drivenPlayerIds;
    // The host deals every round and holds every hand; the others only their own.
    const bool dealt = index == 0 && state.dealerPlayerId;
    for (const auto &[owner, hand] : state.handsByPlayerId) {
        if (!driven.contains(owner) && !dealt)
            _problems.append(u"device %1 sees the hand of %2"_s.arg(index).arg(owner));
        if (state.handCountsByPlayerId.contains(owner) &&
            state.handCountsByPlayerId.valueOr(owner, {}) != hand.size())
            _problems.append(
                u"device %1: count of %2 differs from its hand"_s.arg(index).arg(owner));
    }
    // Before a deal there are no counts, so the total below would be 0 and say nothing.
    if (state.handCountsByPlayerId.isEmpty())
        return;
    int cards = 0;
    for (const auto &[owner, count] : state.handCountsByPlayerId)
        cards += count;
    for (const auto &turn : state.playedTurns)
        cards += int(turn.cards.size());
    // Two decks of 54 make 108, or 27 cards a hand. After a first play of five cards, the hands
    // hold 103 and the played turns 5.
    if (cards != 108)
        _problems.append(u"device %1: %2 cards on the table"_s.arg(index).arg(cards));
}

GuandanSessionState GuandanTableHarness::finishedGameWithEvents(qsizetype events)
{
    seatAndReady();
    playToFinish();
    GuandanSessionController &host = controller(0);
    // Banter fills the log up to the wanted length, so each phrase has to add an event for the
    // loop to end. A game that already has enough events gets none.
    while (host.state().events.size() < events)
        host.playLocalBanterPhrase(QStringLiteral("nice"));
    return host.state();
}

} // namespace vantrel::test
