// Guandan on the LAN for the session screen: the lobby (the tables nearby
// devices host, learnt from their room frames and from pulls every discovery
// round), the table's voice room, and the one table this device hosts
// (GuandanLanRoomHost) or sits at elsewhere (GuandanLanTableClient). The
// session controller stays the table's model; the host or client moves its
// events, and this tells the screen what happened through hooks and notices
// (codes the screen puts into words).
//
// Every frame counts only from another listed device under the key the device
// list holds for it; a room frame speaks only for a room its sender hosts.
// Every frame is handled under one catch: a malformed frame is dropped with
// one fingerprinted log line.
#pragma once

#include "application/gamehub/lan_table_timing.h"
#include "application/guandan/guandan_lan_room_host.h"
#include "application/guandan/guandan_lan_table_client.h"
#include "application/guandan/guandan_lobby_rooms.h"
#include "application/guandan/guandan_table_notice.h"
#include "application/guandan/guandan_voice_room_plan.h"
#include "domain/calls/lan_group_call_session.h"
#include "domain/core/device_identity.h"
#include "domain/gamehub/lan_game_frame.h"
#include "domain/guandan/guandan_offline_room.h"
#include "platform/clock.h"
#include "platform/insertion_ordered_map.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vantrel {

class GuandanSessionController;
class LanGameLink;

class GuandanLanSession : public QObject
{
    Q_OBJECT

public:
    // The work of a round bounded whatever the number of devices on the LAN:
    // each discovery round pulls this many devices in turn, and this many
    // pulls run at once.
    static constexpr int pullsPerRound = 16;
    static constexpr int pullsInFlight = 8;
    // Invitations into the table's call one device sends another before it
    // waits for a new reason (the other came back, the host announced the
    // call again).
    static constexpr int voiceInvites = 5;

    struct Environment
    {
        LanGameLink *link = nullptr;
        std::function<std::optional<DeviceIdentity>()> identity;
        // This device's runtime instance, which join answers name.
        QString instanceId;
        std::shared_ptr<Clock> clock;
        // The advert period, the join's, seat, turn and host bounds.
        LanTableTiming timing;
        // The wait of the host's robot before each turn it plays for a
        // device that went away; by default 1 to 3 s at random.
        std::function<std::chrono::milliseconds()> robotDelay;
        // Looks for nearby devices again before each discovery round's pulls;
        // without it a round only pulls. `discoveryReady` says whether a
        // refresh may run now (the network side is up or starting).
        std::function<QCoro::Task<void>()> refreshNearbyDevices;
        std::function<bool()> discoveryReady;
    };
    struct Hooks
    {
        std::function<void()> changed;
        // The host took this device in at the room: the screen makes the
        // participant its own (the log that follows is the host's).
        std::function<void(const GuandanParticipant &participant, const QString &roomId)>
            joinAccepted;
        // What the person is to be told.
        std::function<void(const GuandanTableNotice &notice)> notice;
        // Robots sit at the table (no voice room then).
        std::function<bool()> hasRobots;
        std::function<void(const GuandanVoiceRoomPlan &plan)> startVoiceRoom;
        // The group call under way here, if any; and the invitation of
        // players' devices into the table's call (or back into it).
        std::function<std::optional<LanGroupCallSession>()> activeVoiceCall;
        std::function<void(const QList<GuandanVoiceRoomPeerPlan> &peers)> inviteToVoiceRoom;
        // The room's host closed it: its voice call ends here.
        std::function<void(const QString &roomId)> leaveVoiceRoom;
        // The table this device sits at is gone (its host closed it or went
        // quiet): the screen goes back to its lobby; the notice says why.
        std::function<void(const QString &roomId)> tableClosed;
    };

    GuandanLanSession(Environment environment, Hooks hooks, QObject *parent = nullptr);
    ~GuandanLanSession() override;

    // The controller in use; replaced when the screen swaps it.
    void setController(GuandanSessionController *controller);
    // Starts the discovery rounds and the voice room's upkeep.
    void start();

    // One frame as the controller's stream (or a pull) delivers it. Never throws.
    void handleFrame(const LanGameFrame &envelope);

    // The local device created a room it hosts (any table before is left).
    void roomCreated(const QString &password);
    void setRoomPassword(const QString &password);
    // Before the local player leaves its table (the person chose to): a
    // table hosted here closes for everyone.
    void localPlayerLeaving();
    // Closes the room this device hosts for everyone, whoever still sits at
    // it: nothing hosts it any more.
    void closeHostedRoom(const QString &roomId);
    // Sends a signed join for the room to its host (again until answered);
    // false when the host cannot be reached (the notice says so).
    bool requestJoin(const QString &roomId, const GuandanParticipant &participant,
                     const std::optional<QString> &password);
    // This device's identity was rebuilt: its old id holds no place any more
    // and no join waits for an answer.
    void localIdentityReplaced();
    // The password last typed to join the room, none when none was.
    std::optional<QString> recentJoinPassword(const QString &roomId) const;
    // The local table starts again from the host's log: the events the host
    // never took of the table it had are not sent again.
    void dropPendingEvents();
    // Pulls the room's frame from its host now.
    void pullFromHost(const QString &roomId);
    // Pulls the next known devices in turn (and learns their rooms).
    void pullAll();
    // Pulls one listed device now.
    void pullDevice(const QString &deviceId);
    // The device list changed: the devices new to it are pulled, each once.
    void devicesChanged();

    bool isHostForRoom(const QString &roomId) const;
    bool isHostForCurrentRoom() const;
    // Whether this device hosts its table and other devices sit at it.
    bool hostsOtherDevices() const;
    bool joinPending() const { return _client && _client->joining(); }
    bool hasLocalSeatInRoom(const QString &roomId) const;
    // The players of the table whose device went away: the host's robot
    // plays them until they come back.
    QStringList awayPlayerIds() const;
    // Room id to its host, for the lobby and the table this device is at.
    QHash<QString, QString> hostDeviceIdsByRoomId() const;
    const InsertionOrderedMap<GuandanOfflineRoom> &nearbyRooms() const
    {
        return _nearbyRooms.rooms();
    }
    // The table's places: as this device hosts them, or as its host names them.
    const GuandanLanSeats &seats() const;
    const LanTableTiming &timing() const { return _env.timing; }
    const GuandanLanRoomHost *host() const { return _host.get(); }
    const GuandanLanTableClient *client() const { return _client.get(); }
    int pendingEventCount() const { return _client ? _client->pendingEventCount() : 0; }
    // Frames waiting and requests under way to the table's devices.
    int framesWaiting() const;
    int framesInFlight() const;
    int pullsUnderWay() const { return int(_pullsInFlight.size()); }

private:
    // `heard`: where the frame stands among its sender's (pushed or pulled).
    void handleFrame(const LanGameFrame &envelope, const GuandanLobbyRooms::Heard &heard);
    void handleLobbyRoom(const LanGameFrame &envelope, const GuandanLobbyRooms::Heard &heard);
    void handleLobbyRoomClosed(const LanGameFrame &envelope, const GuandanLobbyRooms::Heard &heard);
    // The rooms not advertised for the lobby's bound go.
    void dropStaleRooms();
    void handleVoiceRoom(const LanGameFrame &envelope);
    void refreshDiscovery();
    void pull(const RemoteDevice &device, bool urgent = false);
    void pullNextWaiting();
    void removeNearbyRoom(const QString &roomId);
    // Lobby rooms that went to keep the lobby bounded: their hosts are
    // forgotten, the host of this device's own table excepted.
    void forgetListedRooms(const QStringList &roomIds);
    std::optional<QString> localDeviceId() const;
    std::optional<QString> hostOf(const QString &roomId) const;

    // The table's two sides.
    void openHost(const QString &password);
    void closeHost();
    GuandanLanTableClient &clientFor(const QString &hostDeviceId, const QString &roomId);
    void dropClient();
    void outboundEvent(const GuandanEventPtr &event);
    void tell(const GuandanTableNotice &notice);
    void tableLeft(const QString &roomId);

    // The table's voice room.
    void maybeStartVoiceRoom();
    // Asks the players this device brings into the table's call who are not
    // in it: so everyone hears everyone, and one who came back rejoins.
    void maintainVoiceRoom();
    // The voice-room frame to the table; `returnedDeviceId` names a player
    // back at the table, who asks the others into the call itself.
    void announceVoiceRoom(const QString &localParticipantId,
                           const std::optional<QString> &returnedDeviceId = std::nullopt);
    void playerJoined(const QString &deviceId, const GuandanParticipant &participant);
    void notifyChanged();

    Environment _env;
    Hooks _hooks;
    QPointer<GuandanSessionController> _controller;
    QMetaObject::Connection _outbound;
    QMetaObject::Connection _controllerChanged;
    std::unique_ptr<GuandanLanRoomHost> _host;
    std::unique_ptr<GuandanLanTableClient> _client;
    // Lobby rooms to their hosts.
    QHash<QString, QString> _hostDeviceIds;
    GuandanLobbyRooms _nearbyRooms;
    QHash<QString, QString> _recentJoinPasswords;
    QSet<QString> _pullsInFlight;
    // Devices whose pull waits for a free one, oldest first.
    std::deque<QString> _pullQueue;
    QSet<QString> _pullsWaiting;
    // Where the next discovery pulls begin.
    qsizetype _pullCursor = 0;
    QSet<QString> _knownDeviceIds;
    QSet<QString> _announcedVoiceRooms;
    QSet<QString> _startedVoiceRooms;
    // The host's own participant in the announced call.
    QString _voiceHostParticipantId;
    // Invitations sent per device for the current reason, and the devices
    // that came back to the table (asked again whatever the call shows).
    QHash<QString, int> _voiceInviteAttempts;
    QSet<QString> _voiceReturned;
    std::unique_ptr<ClockTimer> _voiceTimer;
    std::unique_ptr<ClockTimer> _staleTimer;
    std::unique_ptr<ClockTimer> _discoveryTimer;
    bool _discoveryRefreshing = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace vantrel
