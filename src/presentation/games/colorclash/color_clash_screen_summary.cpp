// The Color Clash screen's description of itself for scenario tests.
#include "presentation/games/colorclash/color_clash_game_screen.h"

#include "application/colorclash/color_clash_lan_room_host.h"
#include "application/colorclash/color_clash_lan_table_client.h"

#include <QJsonArray>
#include <iterator>

using namespace Qt::StringLiterals;

namespace vantrel {

// Keys are added in stages and left out when they have no value, so a reader must test for status,
// turn and winner before using them.
QJsonObject ColorClashGameScreen::scenarioSummary() const
{
    // Indexed by the numeric value of the status, so the names must stand in the order of the
    // enum. The assertion compares only the count: fourteen names against a last value of
    // thirteen. Reordering the enum would pass it and yield wrong names.
    static const char *const statuses[] = {
        "joining",        "joined",         "joinRejected",    "roomClosed",     "hostUnavailable",
        "hostGone",       "actionPending",  "actionDuplicate", "actionRetrying", "actionRecovering",
        "actionTimedOut", "actionRejected", "rematchPending",  "rematchTimedOut"};
    static_assert(std::size(statuses) ==
                  std::size_t(ColorClashLanClientStatus::rematchTimedOut) + 1);
    QJsonObject summary;
    // The order matters: the picker is tested before the client, and the client before the host.
    // Practice is what remains when none of them applies.
    summary[u"mode"_s] = isShowingModePicker() ? u"picker"_s
                         : _client             ? u"client"_s
                         : _host               ? u"host"_s
                                               : u"practice"_s;
    if (const auto status = clientStatus())
        summary[u"status"_s] = QString::fromLatin1(statuses[int(*status)]);
    // With the picker open, or before a joined client has a table, there is no game to describe,
    // so the summary ends with the mode and any status.
    if (isShowingModePicker() || (_client && !_client->table()))
        return summary;
    const ColorClashSessionState state = visibleState();
    summary[u"room"_s] = state.roomId;
    summary[u"phase"_s] = colorclash::toWire(state.phase);
    summary[u"round"_s] = state.roundNumber;
    summary[u"turnSequence"_s] = state.turnSequence;
    summary[u"localPlayer"_s] = state.localPlayerId;
    if (const ColorClashPlayer *current = state.currentPlayer())
        summary[u"turn"_s] = current->id;
    summary[u"myTurn"_s] = state.isLocalTurn();
    QJsonArray hand;
    for (const ColorClashCard &card : state.localHand())
        hand.append(card.id);
    summary[u"hand"_s] = hand;
    QJsonArray playable;
    for (const ColorClashCard &card : state.playableLocalCards())
        playable.append(card.id);
    summary[u"playable"_s] = playable;
    QJsonArray players;
    for (const ColorClashPlayer &player : state.players)
        players.append(QJsonObject{{u"id"_s, player.id},
                                   {u"bot"_s, player.isBot},
                                   {u"cards"_s, state.handCountFor(player.id)},
                                   {u"score"_s, state.scoreFor(player.id)}});
    summary[u"players"_s] = players;
    // The seats the host's robot plays while their devices are away.
    summary[u"away"_s] = QJsonArray::fromStringList(awayPlayerIds());
    if (state.winnerPlayerId)
        summary[u"winner"_s] = *state.winnerPlayerId;
    return summary;
}

} // namespace vantrel
