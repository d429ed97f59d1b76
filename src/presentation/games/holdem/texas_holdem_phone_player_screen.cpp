/*
 * Connects the table view to the host's table state in both directions. Presses in the view become
 * calls on the state, and the state's changed() signal makes apply() build a complete new view
 * model and hand it to the view. The screen holds no game data beyond the list of away players. It
 * keeps a reference to the state, which therefore has to outlive it.
 */
#include "presentation/games/holdem/texas_holdem_phone_player_screen.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

TexasHoldemPhonePlayerScreen::TexasHoldemPhonePlayerScreen(TexasHoldemHostTableState &state,
                                                           std::function<void()> onBack,
                                                           QWidget *parent)
    : QWidget(parent), _state(state), _view(new HoldemTableView(this))
{
    setObjectName(u"texas-holdem-phone-screen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);

    HoldemTableViewCallbacks callbacks;
    callbacks.onAction = [this](const TexasHoldemAction &action) {
        // Only the kind of action and the target bet are passed on; the state acts for its own
        // local player and ignores a press out of turn.
        _state.applyLocal(action.type, action.targetBet);
    };
    callbacks.onNextHand = [this] { _state.resetHand(); };
    callbacks.onResetHand = [this] { _state.resetHand(); };
    callbacks.onBack = std::move(onBack);
    _view->setCallbacks(std::move(callbacks));

    connect(&_state, &TexasHoldemHostTableState::changed, this,
            &TexasHoldemPhonePlayerScreen::apply);
    // changed() reports later changes only, so the hand that already exists is drawn here.
    apply();
}

void TexasHoldemPhonePlayerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once control is back in the event loop, after the show event has been handled. With
    // `this` as context the call is dropped if the screen is destroyed first. Showing the screen
    // again is harmless, as the state considers the cue once.
    QTimer::singleShot(0, this, [this] { _state.considerOpeningCue(); });
}

void TexasHoldemPhonePlayerScreen::setAwayPlayerIds(const QStringList &players)
{
    // Repeated reports of the same list skip the rebuild; a different order counts as a change.
    if (players == _awayPlayerIds)
        return;
    _awayPlayerIds = players;
    apply();
}

void TexasHoldemPhonePlayerScreen::apply()
{
    const TexasHoldemHandState &hand = _state.hand();
    const TexasHoldemSessionController &controller = _state.controller();
    HoldemTableViewModel model;
    model.table.state = hand;
    model.table.localPlayerId = _state.localPlayerId();
    model.table.chipFlight = _state.chipFlight();
    model.table.awayPlayerIds = _awayPlayerIds;
    // A hand the rules cannot settle shows its table without a result.
    try {
        if (hand.street == TexasHoldemStreet::showdown)
            model.table.showdown = TexasHoldemRules::showdown(hand);
        else if (hand.street == TexasHoldemStreet::handComplete)
            model.settlement = TexasHoldemRules::settleHand(hand);
    } catch (const VantrelError &) {
    }
    // A completed hand carries its showdown inside the settlement; otherwise the table's own
    // showdown is used, which is empty while the hand is still running.
    model.table.winningHandCards = holdemWinningHandCardsFromShowdown(
        model.settlement ? model.settlement->showdown : model.table.showdown, hand);
    model.handNumber = controller.handNumber();
    model.tableComplete = controller.tableComplete();
    model.viewerEliminated = _state.isLocalPlayerEliminated();
    model.actionFeed = controller.actionFeed();
    const bool finished = hand.street == TexasHoldemStreet::showdown ||
                          hand.street == TexasHoldemStreet::handComplete;
    // The next hand is offered only after this one has ended and the state allows another, while a
    // reset is offered at any time.
    model.offerNextHand = finished && _state.canStartNextHand();
    model.offerResetHand = true;
    _view->apply(model);
}

} // namespace vantrel
