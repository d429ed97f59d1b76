// The rooms other devices offer in the five games, as the home knows them
// while it exists: frames pushed to the controller and frames this object
// pulls device after device (when the hub opens or refreshes, and at every
// controller change while the hub is shown; there is no timer). A frame counts
// only from a listed device whose held key matches the frame's key; a frame
// that fails to read is dropped with one log line. A device whose pull brings
// no frame, or fails, hosts nothing any more: its rooms of that game go, so a
// closed table or one whose host has gone leaves the lists at the next pass.
// Hosts announce their rooms every few seconds: a room not heard of for
// `silentAfter` is over or its host is gone, and it leaves the lists too.
// Pulls are background traffic: they never make a device trusted. The four protocol games keep
// their rooms in a client binding used only as a room list; Guandan's lobby
// rooms are kept here, bounded (GuandanLobbyRooms) whatever devices send.
#pragma once

#include "application/colorclash/color_clash_lan_client_binding.h"
#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "application/guandan/guandan_lobby_rooms.h"
#include "application/holdem/texas_holdem_lan_client_binding.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "application/werewolf/werewolf_lan_client_binding.h"
#include "domain/gamehub/game_catalog.h"
#include "domain/guandan/guandan_offline_room.h"
#include "infrastructure/peer/lan_game_route.h"
#include "platform/clock.h"
#include "platform/insertion_ordered_map.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <array>
#include <qcoro/qcorotask.h>

namespace vantrel {

// The catalog id of a game ("guandan", "texas_holdem", ...).
QString gameIdOf(LanGame game);
std::optional<LanGame> lanGameForId(const QString &gameId);
// The order the hub lists and refreshes the games in.
inline constexpr std::array<LanGame, 5> hubGameOrder = {
    LanGame::guandan, LanGame::texasHoldem, LanGame::colorClash, LanGame::drawingTelephone,
    LanGame::werewolf};

// A listed room as a game screen joins it.
struct ListedGameRoom
{
    QString roomId;
    QString hostDeviceId;
    // Only a room from an invitation carries one.
    std::optional<QString> joinSecret;
    // The opening of the room its host announced (empty for Guandan).
    QString roomToken;
    // The variant's wire name where the game has variants (Werewolf).
    QString variant;
};

class GameHubRooms : public QObject
{
    Q_OBJECT

public:
    explicit GameHubRooms(TransferAppController *controller, QObject *parent = nullptr);
    ~GameHubRooms() override;

    // Moves the links to another controller and prunes every list.
    void setController(TransferAppController *controller);
    TransferAppController *controller() const { return _controller; }
    // While the hub is shown, every controller change also pulls.
    void setHubVisible(bool visible) { _hubVisible = visible; }
    // How long a room of the four protocol games stays listed without a
    // room frame from its host (they announce every 2 seconds).
    static constexpr std::chrono::seconds silentAfter{10};
    static constexpr std::chrono::seconds sweepPeriod{2};

    // The time adverts are heard at (they go when stale).
    void setClock(std::shared_ptr<Clock> clock);
    // Drops the rooms whose host has not announced them for long enough; runs
    // by itself every sweepPeriod while rooms are listed.
    void dropSilentRooms();

    // One pull pass of the game; returns at once when one runs already or the
    // local identity is absent. Never throws.
    QCoro::Task<void> refresh(LanGame game);
    // What one device answered a pull of the game's frame.
    enum class HostAnswer
    {
        // Not listed (nothing was asked).
        unreachable,
        // Listed, but its pull failed.
        silent,
        // It answered with no frame: it hosts no table of the game.
        noTable,
        // Its frame is taken into the list.
        frame,
    };
    // Pulls the device's current frame of the game, as a pass would. Never throws.
    QCoro::Task<HostAnswer> askHost(LanGame game, QString hostDeviceId);
    // Starts a pass of each game, in the hub's order, without waiting.
    void refreshAll();
    bool isRefreshing(LanGame game) const { return _refreshing[std::size_t(game)]; }
    // Drops the rooms whose host is no longer listed.
    void prune(LanGame game);

    // Rooms of other devices, in the game's list order.
    QList<NearbyGameRoomSummary> nearbyRoomSummaries(LanGame game,
                                                     const QString &colorClashTitle) const;
    // The snapshot with this home's rooms and running sessions in front of
    // the incoming ones (an incoming room that a live list also holds is
    // dropped, and so are incoming sessions of the five local ids).
    GameHomeSnapshot merge(const GameHomeSnapshot &snapshot,
                           const QList<RecentGameSessionSummary> &localSessions,
                           const QString &colorClashTitle) const;

    std::optional<GuandanOfflineRoom> guandanRoom(const QString &roomId) const;
    // The one listed Guandan room this device hosts; none for none or several.
    std::optional<GuandanOfflineRoom> guandanRoomHostedBy(const QString &hostDeviceId) const;
    std::optional<ColorClashLanRoomAnnouncement>
    colorClashRoomFor(const QString &roomId, const std::optional<QString> &hostDeviceId = {}) const;
    std::optional<WerewolfLanRoomAnnouncement>
    werewolfRoomFor(const QString &roomId, const std::optional<QString> &hostDeviceId = {}) const;
    std::optional<DrawingTelephoneLanRoomAnnouncement>
    drawingTelephoneRoomFor(const QString &roomId) const;
    std::optional<TexasHoldemLanRoomAnnouncement>
    texasHoldemRoomFor(const QString &roomId,
                       const std::optional<QString> &hostDeviceId = {}) const;
    // The room of any game by its id (and host, where given; Guandan's room
    // by id, else the one room of that host).
    std::optional<ListedGameRoom> listedRoom(LanGame game, const QString &roomId,
                                             const std::optional<QString> &hostDeviceId = {}) const;

    // Takes one frame as the controller's stream delivers it. Never throws.
    void handleFrame(LanGame game, const LanGameFrame &envelope);

Q_SIGNALS:
    // A list changed, a pass ended or the lists were pruned.
    void changed();

private:
    void configure();
    void clear();
    void handleControllerChanged();
    // Drops the rooms of the game whose host is not among `live`.
    void prune(LanGame game, const QSet<QString> &live);
    // The key test and the hand-over; true when a list changed. A pulled
    // frame names the Guandan closes taken when its pull began.
    bool takeFrame(LanGame game, const LanGameFrame &envelope,
                   std::optional<quint64> pulledAfter = std::nullopt);
    bool takeGuandanFrame(const LanGameFrame &envelope, const GuandanLobbyRooms::Heard &heard);
    bool takeWerewolfFrame(const LanGameFrame &envelope);
    // Drops every room of the game that the device announced; true when a
    // list changed.
    bool forgetRoomsOf(LanGame game, const QString &hostDeviceId);
    std::optional<QString> localDeviceId() const;
    bool hasListedRooms() const;
    // Sweeps while rooms are listed, and only then.
    void updateSweep();

    QPointer<TransferAppController> _controller;
    QList<QMetaObject::Connection> _connections;
    bool _hubVisible = false;
    std::array<bool, 5> _refreshing{};
    GuandanLobbyRooms _guandan;
    std::shared_ptr<Clock> _clock = Clock::system();
    // When each host last announced a room, per game.
    std::array<QHash<QString, QDateTime>, 5> _lastHeard;
    std::unique_ptr<ClockTimer> _sweep;
    TexasHoldemLanClientBinding _texasHoldem;
    ColorClashLanClientBinding _colorClash;
    DrawingTelephoneLanClientBinding _drawingTelephone;
    WerewolfLanClientBinding _werewolf;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace vantrel
