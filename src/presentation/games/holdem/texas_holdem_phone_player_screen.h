// The host's own seat at its Hold'em table: the top bar (street, pot, a new
// hand), the table and the betting controls, drawn from
// TexasHoldemHostTableState; every control calls into it.
#pragma once

#include <QWidget>

class QLabel;

namespace vantrel {

class HoldemTableStandIn;
class TexasHoldemHostTableState;

class TexasHoldemPhonePlayerScreen : public QWidget
{
    Q_OBJECT

public:
    TexasHoldemPhonePlayerScreen(TexasHoldemHostTableState &state, QWidget *parent = nullptr);
    void apply();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TexasHoldemHostTableState &_state;
    QLabel *_street;
    QLabel *_pot;
    HoldemTableStandIn *_table;
};

} // namespace vantrel
