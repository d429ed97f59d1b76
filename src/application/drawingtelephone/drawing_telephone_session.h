// The state of the Drawing Telephone screen without its widgets: how the
// screen plays (pass-and-play, hosting a LAN room or joined to one), the
// setup's names, the pass-and-play game, and the one room host or table
// client of a LAN room, whose state it reads back. The screen draws what this
// holds and calls its actions; every change is announced with changed().
// Notices and errors are codes; the screen puts them into words.
#pragma once

#include "application/drawingtelephone/drawing_telephone_lan_room_host.h"
#include "application/drawingtelephone/drawing_telephone_lan_table_client.h"
#include "application/drawingtelephone/drawing_telephone_table_news.h"
#include "application/drawingtelephone/drawing_telephone_viewer_snapshot.h"
#include "application/gamehub/lan_table_timing.h"
#include "domain/drawingtelephone/drawing_telephone_game.h"
#include "domain/drawingtelephone/drawing_telephone_lan_room.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/clock.h"

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

// The clock and bounds of a session's LAN room (tests shorten them).
struct DrawingTelephoneSessionOptions
{
    std::shared_ptr<Clock> clock = Clock::system();
    LanTableTiming timing;
};

class DrawingTelephoneSession : public QObject
{
    Q_OBJECT

public:
    enum class LaunchMode
    {
        none,
        localPassAndPlay,
        lanHost,
        lanClient
    };

    struct Identity
    {
        QString id;
        QString name;
    };

    using Options = DrawingTelephoneSessionOptions;

    static constexpr int minPlayers = DrawingTelephoneLanRoomHost::minPlayers;
    static constexpr int maxPlayers = int(DrawingTelephoneLanHostBinding::maxDevices);

    // Without a link or an identity only pass-and-play is offered.
    DrawingTelephoneSession(LanGameLink *link, std::optional<Identity> identity,
                            QObject *parent = nullptr, Options options = {});
    // Closes a hosted room, or leaves a joined one, telling its owner nothing:
    // the owner may be going away itself.
    ~DrawingTelephoneSession() override;

    // Told true when a room opens and false when it closes.
    std::function<void(bool)> onRoomActivity;
    // Milliseconds since the epoch: the seed of every round.
    std::function<qint64()> now;

    bool canHost() const { return _link && _identity; }
    LaunchMode launchMode() const { return _mode; }
    // Pass-and-play's game, the hosted room's, or a joined room's at the reveal.
    const std::optional<DrawingTelephoneGame> &game() const;
    const std::optional<DrawingTelephoneViewerSnapshot> &viewerSnapshot() const;
    const std::optional<DrawingTelephoneLanRoomAnnouncement> &shownRoom() const;
    bool isHosting() const { return _host && _host->isOpen(); }
    // This device hosts the room, or a host took it in.
    bool joined() const;
    bool awaitingHost() const { return _client && _client->awaitingHost(); }
    std::optional<DrawingTelephoneNotice> notice() const;
    std::optional<DrawingTelephoneError> error() const;
    // Devices of the hosted room in join order (the host first).
    QList<DrawingTelephonePlayer> lanPlayers() const;
    // Whether other devices sit in the room this device hosts: closing it
    // sends them all away.
    bool hostsOtherDevices() const { return _host && _host->hostsOtherDevices(); }
    // The players shown away: the hosted room's away seats, or those the host
    // of a joined room says are away.
    QStringList awayPlayerIds() const;
    // Where a joined device stands with the host (seated, host gone, ...).
    LanTableClient::Status tableStatus() const;
    std::optional<Json> currentRoomFrame() const;

    // Setup: the shown count of name fields and the eight names behind them.
    int playerCount() const { return _playerCount; }
    const std::array<QString, maxPlayers> &setupNames() const { return _setupNames; }
    void setSetupName(int index, const QString &name);
    bool canRemovePlayer() const;
    bool canAddPlayer() const;
    void removePlayer();
    void addPlayer();
    bool canStartRound() const;
    QList<DrawingTelephonePlayer> localPlayers() const;

    // The turn a game view shows: the first open turn in game order in
    // pass-and-play, this device's own open turn in a LAN room.
    std::optional<DrawingTelephoneAssignment> shownAssignment() const;
    QString playerName(const QString &playerId) const;

    // Actions.
    void startLocalPassAndPlay();
    void startLanRoom();
    // A room under ids and a title given from outside: the room a group
    // invitation from this device names, which its members look for.
    void startLanRoom(const QString &roomId, const QString &title);
    void joinLanRoom(const DrawingTelephoneLanRoomAnnouncement &announcement);
    // A room named by its host and id (a Game Center card, an invitation):
    // its announcement, with the token a join carries, is pulled from the
    // host; a host that can't be reached is shown as such.
    void joinNamedRoom(const QString &hostDeviceId, const QString &roomId);
    void leaveLanRoom();
    void closeLanRoom();
    void startGame();
    void newRound();
    // A turn played on this device (pass-and-play, or the host's own); the
    // payload is the typed text or the encoded drawing. False when refused
    // (the error says why and the inputs stay).
    bool submit(const DrawingTelephoneAssignment &assignment, const QString &payload);
    // A joined device's turn, handed to the host.
    void sendViewerSubmission(const DrawingTelephoneViewerAssignment &assignment,
                              const QString &payload);
    // Shows a refusal found before anything was sent (an empty sheet).
    void refuse(const std::exception &error);
    // Every frame of the controller's Drawing Telephone stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);

Q_SIGNALS:
    void changed();
    // The prompt, guess and sketch inputs are to be emptied.
    void turnInputsCleared();

private:
    QCoro::Task<void> pullAndJoin(QString hostDeviceId, QString roomId);
    void syncLanPlayersToSetup();
    // Closes the hosted room; the owner is told only when `tellOwner`.
    void closeHost(bool tellOwner);
    // The hosted room's move, or pass-and-play's; a refusal becomes the
    // error. False when refused or when there is no room to move in.
    bool play(const std::function<void()> &hosted, const std::function<void()> &local);
    void clearTurnInputs() { Q_EMIT turnInputsCleared(); }
    void notify() { Q_EMIT changed(); }

    LanGameLink *_link;
    std::optional<Identity> _identity;
    Options _options;
    LaunchMode _mode = LaunchMode::none;
    std::optional<DrawingTelephoneGame> _localGame;
    std::unique_ptr<DrawingTelephoneLanRoomHost> _host;
    std::unique_ptr<DrawingTelephoneLanTableClient> _client;
    // A room asked for before LAN was ready (no client was made for it).
    std::optional<DrawingTelephoneLanRoomAnnouncement> _shownRoom;
    std::optional<DrawingTelephoneNotice> _notice;
    std::optional<DrawingTelephoneError> _error;
    // Join requests of this screen: its own instance part, counted on across rejoins.
    QString _joinInstance;
    qint64 _nextJoinNumber = 1;
    int _playerCount = 4;
    std::array<QString, maxPlayers> _setupNames;
};

} // namespace vantrel
