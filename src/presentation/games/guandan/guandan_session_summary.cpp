// The Guandan session screen's description of itself for scenario tests.
#include "presentation/games/guandan/guandan_session_game_screen.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace vantrel {

// Each key is written whatever the state; an absent optional id becomes an empty string, so a test
// can read a key without first asking whether it is there.
QJsonObject GuandanSessionGameScreen::scenarioSummary() const
{
    // Indexed by the number behind _surface, so the names must stay in the order of that enum's
    // values.
    static const char *const surfaces[] = {"lobby", "phonePlayer", "tabletTable"};
    const GuandanSessionState &state = _controller->state();
    const QString local = state.localPlayerId.value_or(QString());
    QJsonObject summary;
    summary[u"surface"_s] = QString::fromLatin1(surfaces[int(_surface)]);
    summary[u"room"_s] = state.roomId.value_or(QString());
    summary[u"phase"_s] = toWire(state.phase);
    summary[u"localPlayer"_s] = local;
    summary[u"role"_s] = toWire(state.role);
    QJsonArray players;
    QJsonObject seats;
    for (const GuandanParticipant &player : state.players()) {
        players.append(player.id);
        // A player without a seat is listed under "players" but gets no entry under "seats".
        if (player.seat)
            seats[toWire(*player.seat)] = player.id;
    }
    summary[u"players"_s] = players;
    QJsonArray watchers;
    for (const GuandanParticipant &participant : state.participants) {
        if (!participant.isPlayer())
            watchers.append(participant.id);
    }
    summary[u"watchers"_s] = watchers;
    summary[u"seats"_s] = seats;
    summary[u"ready"_s] = QJsonArray::fromStringList(state.readyPlayerIds);
    summary[u"hand"_s] = int(state.localHand().size());
    summary[u"turn"_s] = state.currentTurnPlayerId.value_or(QString());
    // An absent local player is an empty string here; the check keeps a turn id that is itself
    // empty from matching it and reporting a turn.
    summary[u"myTurn"_s] = !local.isEmpty() && state.currentTurnPlayerId == local;
    summary[u"delegated"_s] = _delegatedPlayerIds.contains(local);
    // The players the table shows handed to the host's robot.
    QStringList away;
    // Read from the snapshot, not from the state. The local player is left out because "delegated"
    // reports that case from _delegatedPlayerIds.
    for (const GuandanPlayerHud &player : snapshot().players) {
        if (player.isDelegated && player.id != local)
            away.append(player.id);
    }
    summary[u"away"_s] = QJsonArray::fromStringList(away);
    summary[u"finished"_s] = QJsonArray::fromStringList(state.finishedPlayerIds);
    summary[u"rounds"_s] = int(state.roundSummaries.size());
    summary[u"message"_s] = message();
    return summary;
}

} // namespace vantrel
