#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"

#include "presentation/games/holdem/holdem_table_stand_in.h"
#include "presentation/games/holdem/texas_holdem_snapshot_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

TexasHoldemSnapshotPlayerScreen::TexasHoldemSnapshotPlayerScreen(Callbacks callbacks,
                                                                 QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks))
{
    setObjectName(u"texas-holdem-snapshot-player-screen"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#texas-holdem-snapshot-player-screen { background: #050807; }"
                  " #texas-holdem-top-bar QLabel { color: white; }"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 56, 12, 12);
    layout->setSpacing(10);
    auto *bar = new QWidget(this);
    bar->setObjectName(u"texas-holdem-top-bar"_s);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    _street = new QLabel(bar);
    _street->setObjectName(u"texas-holdem-street-label"_s);
    _pot = new QLabel(bar);
    _pot->setObjectName(u"texas-holdem-pot-total"_s);
    barLayout->addWidget(_street);
    barLayout->addStretch(1);
    barLayout->addWidget(_pot);
    layout->addWidget(bar);

    HoldemTableStandIn::Callbacks table;
    table.onAction = [this](TexasHoldemActionType type) { act(int(type)); };
    table.onRaiseTargetChanged = [this](qint64 value) {
        if (!_snapshot)
            return;
        const auto state = holdemHandFromSnapshot(*_snapshot);
        const auto bounds = holdemSnapshotRaiseBounds(state, _localPlayerId);
        if (!bounds)
            return;
        _selectedRaiseTarget = holdemSnapRaiseTarget(value, *bounds, state.bigBlind);
        redraw();
    };
    table.onNextHand = [this] {
        if (_callbacks.onRequestNextHand)
            _callbacks.onRequestNextHand();
    };
    _table = new HoldemTableStandIn(std::move(table), this);
    layout->addWidget(_table, 1);
}

void TexasHoldemSnapshotPlayerScreen::apply(const TexasHoldemTableSnapshot &snapshot,
                                            const QString &localPlayerId)
{
    const bool sameTurn = _snapshot && _snapshot->handNumber == snapshot.handNumber &&
                          _snapshot->street == snapshot.street &&
                          _snapshot->currentTurnPlayerId == snapshot.currentTurnPlayerId;
    if (!sameTurn)
        _selectedRaiseTarget.reset();
    _snapshot = snapshot;
    _localPlayerId = localPlayerId;
    redraw();
}

void TexasHoldemSnapshotPlayerScreen::act(int type)
{
    if (!_snapshot || !_callbacks.onAction)
        return;
    const auto state = holdemHandFromSnapshot(*_snapshot);
    TexasHoldemAction action{TexasHoldemActionType(type), std::nullopt};
    const int seat = holdemViewerSeat(state, _localPlayerId);
    if (action.type == TexasHoldemActionType::call && !state.seats.empty() &&
        state.callAmountFor(seat) == 0)
        action.type = TexasHoldemActionType::check;
    if (action.type == TexasHoldemActionType::raise)
        action.targetBet = holdemSnapshotRaiseTarget(state, _localPlayerId, _selectedRaiseTarget);
    _callbacks.onAction(action);
}

void TexasHoldemSnapshotPlayerScreen::redraw()
{
    if (!_snapshot)
        return;
    const auto state = holdemHandFromSnapshot(*_snapshot);
    _street->setText(HoldemTableStandIn::streetLabel(state.street));
    _pot->setText(u"Pot "_s + QString::number(state.potTotal()));
    HoldemTableStandIn::Model model;
    model.state = state;
    model.localPlayerId = _localPlayerId;
    model.localTurn = holdemIsViewerTurn(state, _localPlayerId);
    model.raiseTarget = holdemSnapshotRaiseTarget(state, _localPlayerId, _selectedRaiseTarget);
    if (_snapshot->settlement) {
        const auto summary = holdemSnapshotSummary(*_snapshot, state, _localPlayerId);
        model.resultLines = {summary.label, summary.winnerLine, summary.handLine};
        model.offerNextHand = !_snapshot->tableComplete;
    }
    _table->apply(model);
}

} // namespace vantrel
