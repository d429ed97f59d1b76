/*
 * Shows a hand of Hold'em as text labels over a row of betting buttons. The constructor builds the
 * fixed widgets and joins their signals to the callbacks; apply then rewrites them from a model
 * whenever the hand changes. Seat labels are the exception: apply adds them as they are needed and
 * keeps them for later hands. Clicks go straight out through the callbacks and change nothing
 * here, so what is shown stays as it is until the next apply. The _applying flag, shared by apply
 * and the raise box's handler, keeps changes made by apply from being reported as the player's
 * own.
 */
#include "presentation/games/holdem/holdem_table_stand_in.h"

#include "presentation/games/holdem/texas_holdem_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString cardsText(const TexasHoldemCards &cards)
{
    QStringList labels;
    for (const auto &card : cards)
        labels << card.shortLabel();
    return labels.join(u' ');
}

// The key becomes the object name, by which the button can be looked up. The parent owns the
// button, so nothing here deletes it.
QPushButton *actionButton(const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setMinimumHeight(44);
    button->setStyleSheet(
        u"QPushButton { background: #1f6f4a; color: white; border-radius: 10px; padding: 6px 14px;"
        " font-weight: 600; } QPushButton:disabled { background: #2a3b33; color: #7d8c85; }"
        " QPushButton:focus { border: 2px solid #f5c542; }"_s);
    return button;
}

} // namespace

HoldemTableStandIn::HoldemTableStandIn(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks))
{
    setObjectName(u"texas-holdem-table"_s);
    // A QWidget subclass does not paint its style sheet background without this attribute, and the
    // green felt and its rounded corners would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#texas-holdem-table { background: #0b3d2a; border-radius: 18px; }"
                  " QLabel { color: #f1f5f2; }"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    _seats = new QVBoxLayout;
    _seats->setSpacing(4);
    layout->addLayout(_seats);
    layout->addStretch(1);
    _board = new QLabel(this);
    _board->setObjectName(u"texas-holdem-board"_s);
    _board->setAlignment(Qt::AlignCenter);
    QFont boardFont = _board->font();
    boardFont.setPixelSize(22);
    boardFont.setBold(true);
    _board->setFont(boardFont);
    layout->addWidget(_board);
    _result = new QLabel(this);
    _result->setObjectName(u"texas-holdem-result"_s);
    _result->setAlignment(Qt::AlignCenter);
    // Plain text shows markup characters in a result line as they are, where the label would
    // otherwise guess at rich text.
    _result->setTextFormat(Qt::PlainText);
    _result->setWordWrap(true);
    layout->addWidget(_result);
    layout->addStretch(1);

    auto *raiseRow = new QHBoxLayout;
    _raiseTarget = new QSpinBox(this);
    _raiseTarget->setObjectName(u"texas-holdem-raise-target"_s);
    // A spin box stops at 99 by default. This wide limit holds until apply first has raise bounds
    // to set.
    _raiseTarget->setMaximum(1000000);
    // The signal also fires when setRange or setValue changes the number, so without the flag each
    // apply could come back as a new raise target.
    connect(_raiseTarget, &QSpinBox::valueChanged, this, [this](int value) {
        if (!_applying && _callbacks.onRaiseTargetChanged)
            _callbacks.onRaiseTargetChanged(value);
    });
    raiseRow->addStretch(1);
    raiseRow->addWidget(_raiseTarget);
    layout->addLayout(raiseRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    _fold = actionButton(u"texas-holdem-action-fold"_s, this);
    _checkOrCall = actionButton(u"texas-holdem-action-check-call"_s, this);
    _raise = actionButton(u"texas-holdem-action-raise"_s, this);
    _allIn = actionButton(u"texas-holdem-action-all-in"_s, this);
    _nextHand = actionButton(u"texas-holdem-next-hand-button"_s, this);
    // Builds the click handler for one action. The callback is tested at the click, so an empty
    // one makes the button do nothing.
    const auto act = [this](TexasHoldemActionType type) {
        return [this, type] {
            if (_callbacks.onAction)
                _callbacks.onAction(type);
        };
    };
    connect(_fold, &QPushButton::clicked, this, act(TexasHoldemActionType::fold));
    connect(_checkOrCall, &QPushButton::clicked, this, act(TexasHoldemActionType::call));
    connect(_raise, &QPushButton::clicked, this, act(TexasHoldemActionType::raise));
    connect(_allIn, &QPushButton::clicked, this, act(TexasHoldemActionType::allIn));
    connect(_nextHand, &QPushButton::clicked, this, [this] {
        if (_callbacks.onNextHand)
            _callbacks.onNextHand();
    });
    for (QPushButton *button : {_fold, _checkOrCall, _raise, _allIn, _nextHand})
        buttons->addWidget(button);
    layout->addLayout(buttons);
}

void HoldemTableStandIn::apply(const Model &model)
{
    _applying = true;
    const TexasHoldemHandState &state = model.state;
    // Labels are added up to the largest number of seats seen and not removed. With six labels and
    // four seats, the loop below hides the last two, and they come back when seats do.
    while (_seatLines.size() < qsizetype(state.seats.size())) {
        auto *line = new QLabel(this);
        line->setTextFormat(Qt::PlainText);
        line->setObjectName(u"texas-holdem-seat-"_s + QString::number(_seatLines.size()));
        _seats->addWidget(line);
        _seatLines.append(line);
    }
    for (qsizetype i = 0; i < _seatLines.size(); ++i) {
        QLabel *line = _seatLines.at(i);
        if (i >= qsizetype(state.seats.size())) {
            line->hide();
            continue;
        }
        const auto &seat = state.seats.at(std::size_t(i));
        QString text = (state.currentTurnIndex == int(i) ? u"▶ "_s : u"   "_s) + seat.player.name +
                       u" · "_s + QString::number(seat.stack);
        if (seat.currentBet > 0)
            text += u" · bet "_s + QString::number(seat.currentBet);
        // Only the viewer's own cards, and live hands once the showdown shows them.
        const bool shown = seat.player.id == model.localPlayerId ||
                           (state.street == TexasHoldemStreet::showdown && !seat.hasFolded);
        // Cards that the state leaves empty add nothing to the line, not even the separator.
        if (shown && !seat.holeCards.empty())
            text += u" · "_s + cardsText(seat.holeCards);
        if (seat.hasFolded)
            text += u" · fold"_s;
        if (seat.isAllIn)
            text += u" · all-in"_s;
        if (int(i) == state.dealerIndex)
            text += u" · D"_s;
        line->setText(text);
        line->setStyleSheet(seat.player.id == model.localPlayerId ? u"color: #f5c542;"_s
                                                                  : QString());
        line->show();
    }
    _board->setText(state.communityCards.empty() ? u"—"_s : cardsText(state.communityCards));
    _result->setText(model.resultLines.join(u'\n'));
    _result->setVisible(!model.resultLines.isEmpty());

    const int seat = std::max(0, state.seatOf(model.localPlayerId));
    // An empty table has no seat 0 to ask about, so the default choices are taken instead.
    const HoldemActionChoices choices = state.seats.empty()
                                            ? HoldemActionChoices{}
                                            : holdemActionChoices(state, seat, model.localTurn);
    const TexasHoldemStrings strings = TexasHoldemStrings::of(this);
    _fold->setText(strings.fold());
    _fold->setEnabled(choices.canFold);
    // With nothing to call the button reads as a check; with 40 to call it carries the amount. A
    // line break in the text becomes a space, which keeps the button on one line.
    _checkOrCall->setText(choices.toCall > 0
                              ? strings.callAmount(choices.toCall).replace(u'\n', u' ')
                              : strings.check());
    _checkOrCall->setEnabled(choices.canCheckOrCall);
    _raise->setText(strings.raise());
    _raise->setEnabled(choices.canRaise);
    _allIn->setText(strings.allInAmount(choices.allInTotal).replace(u'\n', u' '));
    _allIn->setEnabled(choices.canAllIn);
    _raiseTarget->setEnabled(choices.raiseBounds.has_value());
    // The range has to be in place before setValue below, because the box clamps a value to the
    // range it has then: with bounds 40 to 500, a target of 20 shows as 40. Without bounds the box
    // is disabled and keeps its former range.
    if (choices.raiseBounds) {
        _raiseTarget->setRange(int(choices.raiseBounds->lowest), int(choices.raiseBounds->highest));
        // The arrows move by one big blind, and by at least 1, since a step of 0 would leave them
        // without effect.
        _raiseTarget->setSingleStep(int(std::max<qint64>(1, state.bigBlind)));
    }
    _raiseTarget->setValue(int(model.raiseTarget));
    _nextHand->setText(strings.nextHand());
    _nextHand->setVisible(model.offerNextHand);
    // Lowered only after the last change to the raise box; from here on its changes count as the
    // player's.
    _applying = false;
}

QString HoldemTableStandIn::streetLabel(TexasHoldemStreet street)
{
    switch (street) {
    case TexasHoldemStreet::preflop:
        return u"Preflop"_s;
    case TexasHoldemStreet::flop:
        return u"Flop"_s;
    case TexasHoldemStreet::turn:
        return u"Turn"_s;
    case TexasHoldemStreet::river:
        return u"River"_s;
    case TexasHoldemStreet::showdown:
        return u"Showdown"_s;
    case TexasHoldemStreet::handComplete:
        return u"Complete"_s;
    }
    // Reached only by a value outside the named streets, which gets an empty label.
    return {};
}

} // namespace vantrel
