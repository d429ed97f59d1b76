// The table and its betting controls as plain widgets: seats, board and pot
// as text lines, the four action buttons, the raise target and the next-hand
// button. Both Hold'em table screens draw through this one member, so the
// full table view takes its place without touching their logic.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"
#include "presentation/games/holdem/holdem_raise_rules.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace vantrel {

class HoldemTableStandIn : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        TexasHoldemHandState state;
        QString localPlayerId;
        bool localTurn = false;
        qint64 raiseTarget = 0;
        // Result lines under the table once a hand is settled.
        QStringList resultLines;
        bool offerNextHand = false;
    };

    struct Callbacks
    {
        std::function<void(TexasHoldemActionType)> onAction;
        std::function<void(qint64)> onRaiseTargetChanged;
        std::function<void()> onNextHand;
    };

    explicit HoldemTableStandIn(Callbacks callbacks, QWidget *parent = nullptr);
    void apply(const Model &model);
    // "Preflop" ... "Complete", the top bar's street.
    static QString streetLabel(TexasHoldemStreet street);

private:
    Callbacks _callbacks;
    QVBoxLayout *_seats;
    QLabel *_board;
    QLabel *_result;
    QPushButton *_fold;
    QPushButton *_checkOrCall;
    QPushButton *_raise;
    QPushButton *_allIn;
    QPushButton *_nextHand;
    QSpinBox *_raiseTarget;
    QList<QLabel *> _seatLines;
    bool _applying = false;
};

} // namespace vantrel
