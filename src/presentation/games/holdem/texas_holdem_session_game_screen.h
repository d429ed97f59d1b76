// One LAN Hold'em table on this device: the host lobby, the host's own table
// once dealt, and while seated at another device's table its waiting screen
// or its snapshot table; opened to join a table, the waiting screen until it
// is seated. The close button sits over the lobby and the waiting screen; at
// a table the table's own back button closes, unless the window puts its
// exit in that corner. Drawn from TexasHoldemSessionState; every control
// calls into it.
#pragma once

#include "presentation/games/holdem/texas_holdem_session_state.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vantrel {

class ElidedLabel;
class TexasHoldemHostLobbyScreen;
class TexasHoldemPhonePlayerScreen;
class TexasHoldemSnapshotPlayerScreen;
class TexasHoldemWaitingForStartScreen;

class TexasHoldemSessionGameScreen : public QWidget
{
    Q_OBJECT

public:
    // Without `askPassword` in the inputs the screen asks with its own dialog.
    TexasHoldemSessionGameScreen(LanGameLink *link, TexasHoldemSessionState::Inputs inputs,
                                 std::function<void()> onClose, QWidget *parent = nullptr);

    TexasHoldemSessionState &state() { return *_state; }
    // The window draws its own exit at the top left over the screen: the
    // tables leave that corner to it and show no back button of their own.
    void setWindowExitAtTopLeft(bool on);
    // What the screen shows, in a few fields, for scenario tests: its view,
    // whether it sits at another device's table, the players that joined,
    // whether the host's table runs and its own room is offered, the rooms
    // listed and the status line (by name); at a table, the figures it draws
    // (stacks, bets, pot), the hand, street and turn, the viewer's hole
    // cards, the players it shows away and the result shown.
    Q_INVOKABLE QJsonObject scenarioSummary() const;
    // The update a change asked for, done now (tests, screenshots).
    void rebuildNow();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void requestClose();
    void placeClientBar(bool inTableBar);
    void scheduleRebuild();
    QCoro::Task<std::optional<QString>> askPassword(QString title, QString filled);

    TexasHoldemSessionState *_state;
    std::function<void()> _onClose;
    QStackedWidget *_views;
    TexasHoldemHostLobbyScreen *_lobby;
    TexasHoldemWaitingForStartScreen *_waiting;
    TexasHoldemSnapshotPlayerScreen *_snapshot;
    QPointer<TexasHoldemPhonePlayerScreen> _hostTable;
    QWidget *_clientBar;
    ElidedLabel *_clientStatus;
    QPushButton *_leave;
    QToolButton *_close;
    bool _rebuildQueued = false;
    bool _started = false;
    bool _windowExitAtTopLeft = false;
};

} // namespace vantrel
