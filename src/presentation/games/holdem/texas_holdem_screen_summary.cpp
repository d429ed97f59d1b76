// The Hold'em session screen's description of itself for scenario tests.
#include "presentation/games/holdem/holdem_action_panel.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_phone_player_screen.h"
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"
#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"

#include <QJsonArray>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The figures the shown table draws: each seat's stack and bet, the pot in
// the middle, whose turn it is and the result panel's lines.
void describeTable(QJsonObject &summary, const HoldemTableView &view)
{
    const HoldemTable &table = *view.table();
    // Without a model there is nothing to describe, and the summary gets none of the table's keys.
    if (!table.model())
        return;
    const HoldemTableModel &model = *table.model();
    const TexasHoldemHandState &hand = model.state;
    summary[u"street"_s] = toName(hand.street);
    summary[u"localPlayer"_s] = model.localPlayerId;
    // The turn index is optional and is also checked against the seat list, so a hand where nobody
    // is to act gives an empty id instead of an access outside the list.
    const bool hasTurn = hand.currentTurnIndex && *hand.currentTurnIndex >= 0 &&
                         *hand.currentTurnIndex < int(hand.seats.size());
    summary[u"turn"_s] =
        hasTurn ? hand.seats[std::size_t(*hand.currentTurnIndex)].player.id : QString();
    QJsonArray seats;
    for (const TexasHoldemSeatState &seat : hand.seats) {
        // Stacks, bets and pot are the figures on screen, not the raw hand: once the table shows
        // an award, the bets read 0 and the helpers take the award into account.
        seats.append(QJsonObject{{u"id"_s, seat.player.id},
                                 {u"name"_s, seat.player.name},
                                 {u"stack"_s, holdemShownStack(seat, table.award())},
                                 {u"bet"_s, table.award() ? 0 : seat.currentBet},
                                 {u"folded"_s, seat.hasFolded}});
    }
    summary[u"seats"_s] = seats;
    QJsonArray holeCards;
    // A negative index means the local player has no seat in this hand; the list of hole cards is
    // then present but empty.
    if (const int local = hand.seatOf(model.localPlayerId); local >= 0) {
        for (const TexasHoldemCard &card : hand.seats[std::size_t(local)].holeCards)
            holeCards.append(card.shortLabel());
    }
    summary[u"holeCards"_s] = holeCards;
    summary[u"away"_s] = QJsonArray::fromStringList(model.awayPlayerIds);
    summary[u"pot"_s] = holdemShownPot(hand, table.award());
    summary[u"paid"_s] = table.award().has_value();
    // The panel's buttons fade rather than disable: whether check or call
    // takes a press now.
    const HoldemActionPanel &panel = *view.actionPanel();
    // isVisibleTo() tells whether the button would show if the panel did, so the answer holds even
    // when the window itself is not on screen.
    summary[u"canAct"_s] =
        panel.checkCallButton()->isVisibleTo(&panel) && panel.checkCallButton()->isActionEnabled();
    // The key exists only while the panel shows a result, so a test can check for its absence.
    if (const auto result = panel.shownSummary())
        summary[u"result"_s] = result->label;
}

} // namespace

QJsonObject TexasHoldemSessionGameScreen::scenarioSummary() const
{
    // Indexed by the numeric value of state.view(), so the order has to follow that enum, and a
    // new view needs its name added here or the lookup runs past the end.
    static const char *const views[] = {"snapshotTable", "waitingForStart", "hostTable", "lobby",
                                        "joining"};
    const TexasHoldemSessionState &state = *_state;
    QJsonObject summary;
    summary[u"view"_s] = QString::fromLatin1(views[int(state.view())]);
    summary[u"seated"_s] = state.isSeated();
    summary[u"players"_s] = state.joinedPlayerCount();
    summary[u"started"_s] = state.hostTableStarted();
    summary[u"rooms"_s] = int(state.visibleRooms().size());
    summary[u"advertised"_s] = state.isAdvertising();
    // Left out when there is no status, unlike the keys above, which are written on each call.
    if (state.status())
        summary[u"status"_s] = texasHoldemNoticeName(state.status()->notice);
    summary[u"pending"_s] = state.pendingActionId().has_value();
    const HoldemTableView *shown = nullptr;
    // Goes by the widget the stack is showing rather than by state.view(), so the table figures
    // match what is on screen. In the lobby or on the waiting screen `shown` stays null and no
    // table is described.
    if (_views->currentWidget() == _snapshot) {
        shown = _snapshot->tableView();
        // The snapshot table can be on screen before a snapshot has arrived; the hand number is
        // then left out.
        if (const auto &snapshot = state.clientBinding().snapshot())
            summary[u"hand"_s] = snapshot->handNumber;
    } else if (_hostTable && _views->currentWidget() == _hostTable) {
        shown = _hostTable->tableView();
        summary[u"hand"_s] = state.session().handNumber();
    }
    if (shown)
        describeTable(summary, *shown);
    return summary;
}

} // namespace vantrel
