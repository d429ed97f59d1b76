// The Hold'em window's content: the start page until a table is created or
// joined, then the table session; frames and device changes of the
// controller reach both. Drawn from TexasHoldemHomeGateState.
#pragma once

#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/holdem/texas_holdem_home_gate_state.h"
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vantrel {

class TexasHoldemHomeScreen;

class TexasHoldemHomeGate : public QWidget, public HostedRoomScreen
{
    Q_OBJECT

public:
    struct Dependencies
    {
        LanGameLink *link = nullptr;
        // The identity now (the session is made with the one at that time).
        std::function<std::optional<TexasHoldemSessionState::Identity>()> identity;
        // What every table session is made with besides identity and room.
        TexasHoldemSessionState::Inputs sessionInputs;
        // The window draws its exit at the top left (tables leave it that corner).
        bool windowExitAtTopLeft = false;
        // Whether the session sits at another device's table now.
        std::function<void(bool)> onSeatedAtOtherTable;
    };

    TexasHoldemHomeGate(Dependencies dependencies,
                        std::optional<TexasHoldemLanRoomAnnouncement> initialJoinRoom,
                        std::function<void(bool)> onRoomActivityChanged,
                        std::function<void()> onExit, QWidget *parent = nullptr);

    TexasHoldemHomeGateState &state() { return *_state; }
    // Null while the start page shows.
    TexasHoldemSessionGameScreen *session() const { return _session; }
    TexasHoldemHomeScreen *homeScreen() const { return _home; }

    // Whether the session's own table seats another device now.
    bool hostsOtherDevices() const override;
    QCoro::Task<bool> confirmClosingRoom() override;

    // What the window shows, for scenario tests: "page" ("home" or
    // "session"), the rooms its start page lists and, by name, why the last
    // table ended there.
    Q_INVOKABLE QJsonObject scenarioSummary() const;

    void handleFrame(const TexasHoldemLanFrame &envelope);
    void handleDevicesChanged();
    void rebuildNow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void closeSession();
    void endSession(std::optional<TexasHoldemStatus> notice);
    void reportSeated(bool seated);

    Dependencies _dependencies;
    std::function<void()> _onExit;
    TexasHoldemHomeGateState *_state;
    TexasHoldemHomeScreen *_home;
    QPointer<TexasHoldemSessionGameScreen> _session;
    std::optional<TexasHoldemLanRoomAnnouncement> _sessionRoom;
    bool _rebuildQueued = false;
    bool _started = false;
    bool _reportedSeated = false;
};

// Makes the Hold'em window's content known to the game hub.
void registerTexasHoldemGameScreen();

} // namespace vantrel
