#include "presentation/games/holdem/texas_holdem_phone_player_screen.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "presentation/games/holdem/holdem_table_stand_in.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"
#include "presentation/games/holdem/texas_holdem_snapshot_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QStringList resultLinesFor(const TexasHoldemHostTableState &state)
{
    const auto award = TexasHoldemHostTableState::awardFor(state.hand());
    if (!award)
        return {};
    QStringList winners;
    for (const auto &[playerId, amount] : award->winnings) {
        const int seat = state.hand().seatOf(playerId);
        const QString name =
            seat >= 0 ? state.hand().seats.at(std::size_t(seat)).player.name : playerId;
        winners << name + u" +"_s + QString::number(amount);
    }
    QStringList lines{winners.join(u" / "_s)};
    if (state.controller().tableComplete())
        lines << u"Table complete"_s;
    return lines;
}

} // namespace

TexasHoldemPhonePlayerScreen::TexasHoldemPhonePlayerScreen(TexasHoldemHostTableState &state,
                                                           QWidget *parent)
    : QWidget(parent), _state(state)
{
    setObjectName(u"texas-holdem-phone-screen"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#texas-holdem-phone-screen { background: black; }"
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
    auto *reset = new QPushButton(u"New hand"_s, bar);
    reset->setObjectName(u"texas-holdem-reset-hand-button"_s);
    connect(reset, &QPushButton::clicked, this, [this] { _state.resetHand(); });
    barLayout->addWidget(_street);
    barLayout->addStretch(1);
    barLayout->addWidget(_pot);
    barLayout->addSpacing(12);
    barLayout->addWidget(reset);
    layout->addWidget(bar);

    HoldemTableStandIn::Callbacks callbacks;
    callbacks.onAction = [this](TexasHoldemActionType type) {
        if (type == TexasHoldemActionType::call && _state.localSeatIndex() >= 0 &&
            _state.hand().callAmountFor(_state.localSeatIndex()) <= 0)
            type = TexasHoldemActionType::check;
        _state.applyLocal(type);
    };
    callbacks.onRaiseTargetChanged = [this](qint64 value) { _state.setRaiseTarget(value); };
    callbacks.onNextHand = [this] { _state.resetHand(); };
    _table = new HoldemTableStandIn(std::move(callbacks), this);
    layout->addWidget(_table, 1);

    connect(&_state, &TexasHoldemHostTableState::changed, this,
            &TexasHoldemPhonePlayerScreen::apply);
    apply();
}

void TexasHoldemPhonePlayerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { _state.considerOpeningCue(); });
}

void TexasHoldemPhonePlayerScreen::apply()
{
    const TexasHoldemHandState &hand = _state.hand();
    _street->setText(HoldemTableStandIn::streetLabel(hand.street));
    _pot->setText(u"Pot "_s + QString::number(hand.potTotal()));
    HoldemTableStandIn::Model model;
    model.state = hand;
    model.localPlayerId = _state.localPlayerId();
    model.localTurn = _state.isLocalTurn() && hand.street != TexasHoldemStreet::handComplete;
    model.raiseTarget = _state.raiseTarget();
    model.resultLines = resultLinesFor(_state);
    const bool finished = hand.street == TexasHoldemStreet::showdown ||
                          hand.street == TexasHoldemStreet::handComplete;
    model.offerNextHand = finished && _state.canStartNextHand();
    _table->apply(model);
}

} // namespace vantrel
