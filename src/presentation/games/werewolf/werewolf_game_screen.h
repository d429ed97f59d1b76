// The Werewolf window: the setup form with the nearby rooms, the moderator's
// table while a game runs here, and the seat view of a table hosted by another
// device. Drawn from WerewolfScreenState; every control calls into it.
#pragma once

#include "presentation/gamehub/game_screen_registry.h"
#include "presentation/games/werewolf/werewolf_screen_state.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class WerewolfGameScreen : public QWidget, public HostedRoomScreen
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // The close button.
        std::function<void()> onExit;
        // The minimize button, shown only when given.
        std::function<void()> onClose;
    };

    // Without a link the screen plays locally only.
    WerewolfGameScreen(LanGameLink *link, WerewolfScreenState::Inputs inputs, Callbacks callbacks,
                       QWidget *parent = nullptr);

    WerewolfScreenState &state() { return *_state; }
    // What the screen shows, in a few fields, for scenario tests: its face,
    // the seats, the phase and round, the local seat and role, the winner,
    // the room hosted or joined and the seats devices hold, the action
    // chosen, the players shown away.
    Q_INVOKABLE QJsonObject scenarioSummary() const;
    // Builds the report and puts it on the clipboard, then says so in a snack bar.
    void copyDiagnosticsToClipboard();
    // The rebuild a change asked for, done now (tests, screenshots).
    void rebuildNow();

    bool hostsOtherDevices() const override { return _state->hostsOtherDevices(); }
    QCoro::Task<bool> confirmClosingRoom() override;

private:
    void scheduleRebuild();
    QWidget *buildTopBar(const QString &title);
    QWidget *buildSetup();
    QWidget *buildNearbyRoomsPanel();
    QWidget *buildModerator();
    QWidget *buildStatusPanel();
    QWidget *buildPlayersPanel();
    QWidget *buildNightPanel();
    QWidget *buildDiscussionPanel();
    QWidget *buildVotingPanel();
    QWidget *buildResolvedPanel();
    QWidget *buildLanClient();
    QWidget *buildLanSnapshotPanel(const WerewolfTableSnapshot &snapshot);
    QWidget *buildLanActionPanel(const WerewolfTableSnapshot &snapshot);
    void showPrivateRoleDialog(const WerewolfPlayer &seat);
    void showPrivateLanRoleDialog(const WerewolfTableSnapshot &snapshot);

    WerewolfScreenState *_state;
    Callbacks _callbacks;
    QVBoxLayout *_root;
    QWidget *_face = nullptr;
    // Which face is shown: another face starts at its top.
    std::optional<WerewolfScreenState::Face> _faceKind;
    // The seat's table the face was built for.
    std::optional<WerewolfTableSnapshot> _faceSnapshot;
    bool _rebuildQueued = false;
};

// Makes the Werewolf screen known to the game hub.
void registerWerewolfGameScreen();

} // namespace vantrel
