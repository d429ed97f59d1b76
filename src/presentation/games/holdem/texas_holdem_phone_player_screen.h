// The host's own seat at its Hold'em table: the table view drawn from
// TexasHoldemHostTableState; every press of the view calls into it.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

namespace vantrel {

class HoldemTableView;
class TexasHoldemHostTableState;

class TexasHoldemPhonePlayerScreen : public QWidget
{
    Q_OBJECT

public:
    // `onBack` is the top bar's back button.
    TexasHoldemPhonePlayerScreen(TexasHoldemHostTableState &state, std::function<void()> onBack,
                                 QWidget *parent = nullptr);
    void apply();
    // The seats the robot plays while their devices are away.
    void setAwayPlayerIds(const QStringList &players);
    HoldemTableView *tableView() const { return _view; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TexasHoldemHostTableState &_state;
    HoldemTableView *_view;
    QStringList _awayPlayerIds;
};

} // namespace vantrel
