// One Guandan table's life on the LAN, for the session screen: the host's
// room advert, its answer to pulls and its admission of joiners; the joining
// device's signed request and its handling of the answer; and the event log
// replicated from the host to every device (each copy cut for the place that
// device holds) and from a client to the host, resent until the host echoes
// it. The session controller stays the table's model; this object moves its
// events and tells the screen what it must do through hooks.
//
// Trust: a host holds each device's place for the key it was admitted under
// (a join under another key gets no answer, whatever the device list holds
// under that id) and ignores that device's frames under any other key; it applies a client's event
// only when it acts for that device's own participant, and the table's host-only events only from
// itself. A device takes room, reply, room-closed, voice-room and event frames of a room only from
// that room's recorded host under the host's key. A pull carries the log only to the key that
// joined. Every frame is handled under one catch: a malformed or refused frame is dropped with one
// fingerprinted log line.
//
// Presence, on the shared table timing (LanTableTiming) and the injectable
// clock: a seated guest says it is there every advert period, and the host's
// robot plays the seat of one silent past the seat bound or whose turn
// stands past the turn bound (GuandanLanSeats, on LanSeatPresence). A guest
// watches its host as the host watches its seats (LanHostWatch): one silent
// past the host bound, or answering without the table, has gone, and the
// guest leaves the table as if its room-closed had come.
#pragma once

#include "application/gamehub/lan_frame_outbox.h"
#include "application/gamehub/lan_host_watch.h"
#include "application/gamehub/lan_table_timing.h"
#include "application/guandan/guandan_lan_seats.h"
#include "application/guandan/guandan_lobby_rooms.h"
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
    static constexpr std::chrono::milliseconds discoveryPeriod{8000};
    static constexpr std::chrono::milliseconds eventRetryPeriod{1500};
    static constexpr int eventResends = 5;
    // The work of a round bounded whatever the number of devices on the LAN:
    // each advert reaches the table and a few others (LanFrameOutbox), each
    // discovery round pulls this many devices in turn, and this many pulls
    // run at once.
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
        // This device's endpoint as peers see it, and its runtime instance.
        std::function<std::optional<QString>()> localEndpoint;
        QString instanceId;
        std::shared_ptr<Clock> clock;
        // The advert period, the seat, turn and host bounds.
        LanTableTiming timing;
        // Looks for nearby devices again before each discovery round's pulls;
        // without it a round only advertises and pulls. `discoveryReady` says
        // whether a refresh may run now (the network side is up or starting).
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
        // A message for the bottom of the screen; with `rebuildRoomId` it
        // offers to rebuild this device's identity and join that room again.
        std::function<void(const QString &text, const std::optional<QString> &rebuildRoomId)>
            notice;
        // The device that held this player left during a round: this host
        // plays the seat from now on.
        std::function<void(const QString &playerId)> seatAbandoned;
        // The device that left came back to the seat: the robot gives it up.
        std::function<void(const QString &playerId)> seatReclaimed;
        // Robots sit at the table (no voice room then).
        std::function<bool()> hasRobots;
        std::function<void(const GuandanVoiceRoomPlan &plan)> startVoiceRoom;
        // The group call under way here, if any; and the invitation of
        // players' devices into the table's call (or back into it).
        std::function<std::optional<LanGroupCallSession>()> activeVoiceCall;
        std::function<void(const QList<GuandanVoiceRoomPeerPlan> &peers)> inviteToVoiceRoom;
        // The room's host closed it: its voice call ends here.
        std::function<void(const QString &roomId)> leaveVoiceRoom;
        // The host of the table this device sits at closed it, or has gone:
        // the screen goes back to its lobby.
        std::function<void(const QString &roomId)> tableClosed;
        // A join the host's room frames seemed to settle was refused after
        // all (another copy of this device holds the place): the screen
        // goes back to its lobby.
        std::function<void(const QString &roomId)> seatRefused;
    };

    GuandanLanSession(Environment environment, Hooks hooks, QObject *parent = nullptr);
    ~GuandanLanSession() override;

    // The controller in use; replaced when the screen swaps it.
    void setController(GuandanSessionController *controller);
    // Installs the pull answer and starts the advert and discovery timers.
    void start();

    // One frame as the controller's stream (or a pull) delivers it. Never throws.
    void handleFrame(const LanGameFrame &envelope);
    // The frame a pull gets: the advert, with the log only for the key that
    // joined the asking device's place.
    std::optional<Json> snapshotFrame(const QString &viewerDeviceId,
                                      const QString &viewerPublicKey) const;

    // The local device created a room it hosts (the old one's places go).
    void roomCreated(const QString &password);
    void setRoomPassword(const QString &password) { _roomPassword = password.trimmed().left(32); }
    // Before the local player leaves its table (the person chose to: the
    // device asks for its place there no more); a table hosted here closes
    // for everyone.
    void localPlayerLeaving();
    // The screen is closing: frames to the table go out at once from now on
    // rather than wait in queues that end with this session.
    void beginClosing() { _closing = true; }
    // Closes the room this device hosts for everyone, whoever still sits at
    // it: nothing hosts it any more.
    void closeHostedRoom(const QString &roomId);
    // Sends a signed join for the room to its host; false when the host
    // cannot be reached (the screen shows why).
    bool requestJoin(const QString &roomId, const GuandanParticipant &participant,
                     const std::optional<QString> &password);
    // This device's identity was rebuilt: its old id holds no place any more
    // and no join waits for an answer.
    void localIdentityReplaced(const QString &oldDeviceId);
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
    // The device list changed: the devices new to it are advertised to and
    // pulled, each once.
    void devicesChanged();
    // The advert to the devices at the table and the next lobby devices.
    void broadcastRoomAdvertisement();
    // The advert to the devices at the table once the current turn of the
    // event loop is over: the changes of one turn go out in one advert.
    void scheduleRoomAdvertisement();

    bool isHostForRoom(const QString &roomId) const;
    bool isHostForCurrentRoom() const;
    // Whether this device hosts its table and other devices sit at it.
    bool hostsOtherDevices() const;
    bool joinPending() const { return _pendingJoinRequestId.has_value(); }
    bool hasLocalSeatInRoom(const QString &roomId) const;
    // The players of the table whose device left or stopped answering in the
    // round: the host's robot plays them until they come back.
    QStringList awayPlayerIds() const;
    const QString &sessionNonce() const { return _sessionNonce; }
    const QHash<QString, QString> &hostDeviceIdsByRoomId() const { return _hostDeviceIds; }
    const InsertionOrderedMap<GuandanOfflineRoom> &nearbyRooms() const
    {
        return _nearbyRooms.rooms();
    }
    const GuandanLanSeats &seats() const { return _seats; }
    const LanTableTiming &timing() const { return _env.timing; }
    int pendingEventCount() const { return int(_pendingEvents.size()); }
    const LanFrameOutbox &outbox() const { return *_outbox; }
    int pullsUnderWay() const { return int(_pullsInFlight.size()); }

private:
    struct PendingEvent
    {
        QString roomId;
        Json frame;
        int resends = 0;
    };

    // Dispatch.
    void dispatch(const LanGameFrame &envelope);
    void handleRoom(const LanGameFrame &envelope);
    void handleRoomClosed(const LanGameFrame &envelope);
    void handleEvent(const LanGameFrame &envelope);
    void handleJoinRequest(const LanGameFrame &envelope);
    void handleJoinAccepted(const LanGameFrame &envelope);
    void handleJoinRejected(const LanGameFrame &envelope);
    void handleVoiceRoom(const LanGameFrame &envelope);
    // A frame from the copy of a device that holds its place at the table
    // hosted here: it still answers.
    void noteHeardFrom(const LanGameFrame &envelope);
    bool isLocalFrame(const LanGameFrame &envelope) const;
    // Whether the frame speaks for the room's recorded host under its key.
    bool isFromHost(const QString &roomId, const LanGameFrame &envelope) const;
    bool isReplyForLocalDevice(const Json &frame) const;
    // Whether a reply names this device and its running instance.
    bool isReplyTargetedHere(const Json &frame) const;
    // Whether a frame comes from the copy of its device that holds the
    // device's place here (or the device holds none).
    bool fromHoldingCopy(const LanGameFrame &envelope) const;
    static std::optional<QString> runningCopyOf(const LanGameFrame &envelope);
    // Whether a join answer settles this device's pending join; throws when
    // it does not come from the room's host.
    bool takesJoinAnswer(const LanGameFrame &envelope, const QString &roomId) const;

    // Sending.
    void sendFrame(const RemoteDevice &device, const Json &frame);
    void broadcastFrame(const Json &frame);
    // To the devices that hold a place at the table this device hosts.
    void sendToTable(const Json &frame);
    void advertiseRoom(bool toLobby);
    std::optional<Json> roomAdvertFrame();
    // The room frame of the table hosted here, without a log.
    std::optional<Json> hostedRoomFrame() const;
    // Whether frames to the device never wait behind the lobby's.
    bool isAtTable(const QString &deviceId) const;
    bool sendToHost(const QString &roomId, const Json &frame);
    bool sendToDeviceId(const QString &deviceId, const Json &frame);
    std::optional<RemoteDevice> listedDevice(const QString &deviceId) const;
    Json frameForDevice(const Json &frame, const RemoteDevice &device) const;
    bool deviceMayReceiveLog(const QString &deviceId, const QString &publicKey) const;
    Json logFor(const std::optional<QString> &viewerParticipantId) const;
    // The participant whose copy of the table the listed device gets.
    std::optional<QString> viewerOf(const RemoteDevice &device) const;

    // Events.
    void broadcastEvent(const GuandanEventPtr &event);
    // Whether the host took this device in at the room and its log is here.
    bool holdsPlaceAt(const QString &roomId) const;
    void applyLog(const Json *events);
    void trackPending(const QString &eventId, const QString &roomId, const Json &frame);
    void acknowledge(const QString &eventId);
    void retryPending();
    void giveUpEvent(const QString &eventId, const QString &roomId);
    bool closeRoomIfEmpty(const QString &roomId);
    void closeRoom(const QString &roomId);
    void abandonSeat(const QString &deviceId);
    // The advert period's work besides the advert: a client tells its host
    // it is there, a host hands the seats of devices gone quiet to its robot.
    void tick();
    void sendPresence();
    void checkSeats();
    // A frame of the watched table from its host.
    void noteTableHostHeard(const LanGameFrame &envelope);
    // A device at another's table watches its host and leaves the table
    // once the host is gone; nothing stops the watch but leaving the table.
    void checkTableHost();
    void stopWatchingHost();
    // The watched host answered a pull asked at `askedAt`, with the table or
    // without it.
    void tableHostAnswered(const QString &hostDeviceId, const QDateTime &askedAt, bool withTable);
    // The table this device sits at is gone: the screen goes to its lobby.
    void leaveClosedTable(const QString &roomId);
    void leaveTableOfGoneHost(const QString &roomId, const char *why);
    // A join that waited for the copy holding the device's place.
    void settleContestedJoin(const QString &deviceId, bool holderAnswered);
    // A host's room frame listing this device's own player as away: it is
    // here after all and asks for its place again.
    void rejoinIfAway(const QString &roomId);

    // The host's answers to a join.
    void sendJoinReply(const LanGameFrame &request, Json reply);
    Json joinReplyTarget(const LanGameFrame &request, const char *type,
                         const QString &roomId) const;

    // Pulls, lobby, voice room.
    void refreshDiscovery();
    void pull(const RemoteDevice &device, bool urgent = false);
    void pullNextWaiting();
    void removeNearbyRoom(const QString &roomId);
    // Lobby rooms that went to keep the lobby bounded: their hosts are
    // forgotten, the host of this device's own table excepted.
    void forgetListedRooms(const QStringList &roomIds);
    // A room frame showing this device seated settles a pending join; the log
    // goes in again when the screen starts the table afresh for it.
    void confirmJoinFromRoom(const QString &roomId, const Json *events);
    void maybeStartVoiceRoom();
    // Asks the players this device brings into the table's call who are not
    // in it: so everyone hears everyone, and one who came back rejoins.
    void maintainVoiceRoom();
    // The voice-room frame to the table; `returnedDeviceId` names a player
    // back at the table, who asks the others into the call itself.
    void announceVoiceRoom(const QString &roomId, const QString &localParticipantId,
                           const std::optional<QString> &returnedDeviceId = std::nullopt);
    void notifyChanged();

    std::optional<QString> localDeviceId() const;
    std::optional<QString> hostOf(const QString &roomId) const;

    Environment _env;
    Hooks _hooks;
    QPointer<GuandanSessionController> _controller;
    QMetaObject::Connection _outbound;
    QMetaObject::Connection _controllerChanged;
    GuandanLanSeats _seats;
    QString _sessionNonce;
    QString _roomPassword;
    QHash<QString, QString> _hostDeviceIds;
    // The room this device created and hosts until it closes it.
    std::optional<QString> _hostedRoomId;
    // The away players the host of this device's table last named.
    QStringList _awayPlayerIds;
    // Joins that wait for the copy holding their device's place.
    QHash<QString, LanGameFrame> _contestedJoins;
    // The remote player's turn being waited for, and since when.
    QString _awaitedTurn;
    QDateTime _awaitedSince;
    QDateTime _rejoinAskedAt;
    // The table the person here chose to leave: heard named away there, this
    // device does not ask for the place again by itself.
    std::optional<QString> _leftRoomId;
    // The table this device sits at as a guest, and its host.
    QString _watchedRoomId;
    LanHostWatch _hostWatch;
    // The key each room host spoke under first (the registry's key wins).
    QHash<QString, QString> _hostKeys;
    GuandanLobbyRooms _nearbyRooms;
    std::optional<QString> _pendingJoinRequestId;
    std::optional<QString> _pendingJoinRoomId;
    // The join a room frame settled (its request id and room): the host's
    // refusal of it may still come.
    std::optional<std::pair<QString, QString>> _roomConfirmedJoin;
    QHash<QString, QString> _recentJoinPasswords;
    InsertionOrderedMap<PendingEvent> _pendingEvents;
    // Events relayed through this host as their maker sent them, so every
    // copy it passes on is cut from the whole event (a client's deal).
    QHash<QString, GuandanEventPtr> _relayed;
    std::unique_ptr<LanFrameOutbox> _outbox;
    QSet<QString> _pullsInFlight;
    // Devices whose pull waits for a free one, oldest first.
    std::deque<QString> _pullQueue;
    QSet<QString> _pullsWaiting;
    // Where the next lobby advert and the next discovery pulls begin.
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
    std::unique_ptr<ClockTimer> _advertTimer;
    std::unique_ptr<ClockTimer> _discoveryTimer;
    std::unique_ptr<ClockTimer> _retryTimer;
    bool _advertQueued = false;
    bool _discoveryRefreshing = false;
    bool _closing = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace vantrel
