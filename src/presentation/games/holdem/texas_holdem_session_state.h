// What one LAN Hold'em table screen holds and does apart from drawing. It is
// host and client at once: it hosts a table of its own (lobby settings, a
// fixed roster of ten seats, robots on the seats no device holds, seats of
// devices that join, a room frame to every device every 2 seconds, each
// seat's view after every change) and can sit at another device's table
// instead (join with an optional password sent only to that host, sent again
// twice within an 8 s limit, actions confirmed within 5 s, resent once, then a
// pull of the host's frame). While it sits elsewhere it stops hosting. Every
// change ends with changed(); asynchronous steps change nothing once the state
// is gone.
#pragma once

#include "application/gamehub/lan_join_password_guard.h"
#include "application/holdem/texas_holdem_lan_client_binding.h"
#include "application/holdem/texas_holdem_lan_host_binding.h"
#include "application/holdem/texas_holdem_session_controller.h"
#include "application/holdem/texas_holdem_sound_effects.h"
#include "domain/core/remote_device.h"
#include "domain/holdem/texas_holdem_lan_frame.h"
#include "platform/clock.h"
#include "presentation/games/holdem/holdem_table_model.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanFrameOutbox;
class LanGameLink;
class TexasHoldemHostTableState;

class TexasHoldemSessionState : public QObject
{
    Q_OBJECT

public:
    struct Identity
    {
        QString id;
        QString name;
        QString publicKey;
    };

    struct Inputs
    {
        // The local identity; without one nothing is hosted under an id.
        std::optional<Identity> identity;
        // A room to join once the screen shows. A room known only by its
        // host (no token) is looked up with a pull of that host's frame.
        std::optional<TexasHoldemLanRoomAnnouncement> roomToJoin;
        // Asks for the password of a room (its title given) with the last
        // password typed for that host filled in; none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QString title, QString filled)>
            askPassword;
        // The host table's sounds; may be empty.
        std::function<std::shared_ptr<TexasHoldemSoundEffects>()> makeSounds;
        QString localeTag = QStringLiteral("en");
        // Seeds of hands dealt at the host's own table; empty shuffles from
        // the secure source.
        std::function<std::optional<qint64>()> seedSource;
        std::chrono::milliseconds roomFramePeriod = std::chrono::seconds(2);
        std::chrono::milliseconds joinTimeout = std::chrono::seconds(8);
        std::chrono::milliseconds actionTimeout = std::chrono::seconds(5);
        // The time wrong room passwords are held back on; the system's when empty.
        std::shared_ptr<Clock> clock;
    };

    enum class View
    {
        snapshotTable,
        waitingForStart,
        hostTable,
        lobby
    };

    static const QString defaultTableName;

    // The status while the host of the table or of the join is not listed.
    static const QString offlineStatus;

    // Without a link nothing leaves the device (screenshots, layout tests).
    TexasHoldemSessionState(LanGameLink *link, Inputs inputs, QObject *parent = nullptr);
    // Closes the hosted room (room-closed while advertising), or gives up the
    // seat at another device's table (leave-request).
    ~TexasHoldemSessionState() override;

    // Joins roomToJoin, when given. The screen calls it once it is shown.
    void start();
    View view() const;

    // --- Lobby ---
    const QString &tableName() const { return _tableName; }
    QString effectiveTableName() const;
    QString hostName() const;
    int seatCount() const { return _seatCount; }
    qint64 startingStack() const { return _startingStack; }
    qint64 smallBlind() const { return _smallBlind; }
    qint64 bigBlind() const { return _bigBlind; }
    bool fillEmptySeatsWithBots() const { return _fillEmptySeatsWithBots; }
    bool requirePassword() const { return _requirePassword; }
    const QString &roomPassword() const { return _roomPassword; }
    int joinedPlayerCount() const;
    bool hostTableStarted() const { return _hostTableStarted; }
    void setTableName(const QString &text);
    void setSeatCount(int count);
    void setStartingStack(qint64 stack);
    void setSmallBlind(qint64 blind);
    void setBigBlind(qint64 blind);
    void setFillEmptySeatsWithBots(bool on);
    void setRequirePassword(bool on);
    void setRoomPassword(const QString &text);
    void startHostTable();

    // --- Hosting ---
    TexasHoldemSessionController &session() const { return *_session; }
    const TexasHoldemLanHostBinding &hostBinding() const { return *_hostBinding; }
    // Null until the lobby start.
    TexasHoldemHostTableState *hostTable() const { return _hostTable.get(); }
    bool isAdvertising() const { return _advertising; }
    // Whether another device holds a seat at this device's own table: leaving
    // then closes a table others sit at.
    bool hostsOtherDevices() const;
    bool canAutoActForPlayer(const QString &playerId) const;
    // What a pull by another device gets while this device hosts.
    std::optional<Json> answerPull(const QString &viewerDeviceId,
                                   const QString &viewerPublicKey) const;

    // --- Joining ---
    const TexasHoldemLanClientBinding &clientBinding() const { return _client; }
    bool isSeated() const;
    bool isSeatedWithSnapshot() const;
    // The room of the table on screen: the joined one while seated (none
    // until its room frame is known), else this device's own.
    std::optional<HoldemRoomLabel> tableRoom() const;
    QList<TexasHoldemLanRoomAnnouncement> visibleRooms() const;
    bool hasRemoteDevices() const;
    bool isRefreshingRooms() const { return _refreshingRooms; }
    const std::optional<QString> &pendingJoinHostDeviceId() const { return _pendingJoinHost; }
    const std::optional<QString> &pendingActionId() const { return _pendingActionId; }
    const std::optional<QString> &statusText() const { return _status; }
    QCoro::Task<void> joinRoom(TexasHoldemLanRoomAnnouncement announcement);
    void sendClientAction(const TexasHoldemAction &action);
    void sendNextHandRequest();
    void leaveClientTable();
    QCoro::Task<void> refreshRoomFrames();

    // One frame of the controller's Hold'em frame stream. Never throws.
    void handleFrame(const TexasHoldemLanFrame &envelope);
    // The device list or the identity changed.
    void handleDevicesChanged();

Q_SIGNALS:
    void changed();
    // The host's session changed outside its own table (a remote seat acted,
    // a seat was released): the host table shows it again.
    void hostTableChanged();

private:
    static QString frameTypeOf(const Json &frame);
    // The link while it lasts (its controller may go first); null after.
    LanGameLink *link() const;
    QList<RemoteDevice> devices() const;
    std::optional<RemoteDevice> deviceById(const QString &id) const;
    std::optional<QString> localDeviceId() const;
    void setStatus(std::optional<QString> text);

    // Hosting.
    void rebuildHostController(bool includeEmptySeats);
    void rebuildForLobbyConfig();
    // A lobby setting changed: the status clears, the table is rebuilt and,
    // when the change shows to others, the room is announced again.
    void lobbyConfigChanged(bool announce);
    std::vector<TexasHoldemParticipant> participantsForConfig(bool includeEmptySeats) const;
    int lobbySeatCapacity() const;
    void configureLocalSeat();
    void setAdvertising(bool on);
    // This device sits, or is about to sit, at another device's table: its
    // own room is no longer offered, and the devices that heard of it
    // without a seat there are told it closed.
    void stopAdvertisingForOtherTable();
    // The join the screen was opened for has ended one way or another.
    void endOpeningJoin();
    Json roomFrame() const;
    void broadcastRoomFrame();
    void broadcastRoomClosed();
    // One player holds every chip: the table is over for anyone not at it.
    bool isTableOver() const;
    bool holdsSeat(const QString &deviceId) const;
    void broadcastSnapshotFrames();
    void sendFrameTo(const RemoteDevice &device, Json frame);
    void sendFrameToId(const QString &deviceId, Json frame);
    bool isFrameFromKnownDeviceKey(const TexasHoldemLanFrame &envelope) const;
    bool isLiveDeviceStillBoundToSeatKey(const QString &deviceId) const;
    void handleHostFrame(const TexasHoldemLanFrame &envelope);
    void handleJoinRequest(const TexasHoldemLanFrame &envelope);
    // Whether the join's password lets it in; answers it when it does not.
    bool passesJoinPassword(const TexasHoldemLanFrame &envelope);
    LanJoinPasswordGuard::Join guardedJoin(const TexasHoldemLanFrame &envelope) const;
    void handleActionIntent(const TexasHoldemLanFrame &envelope);
    void handleNextHandRequest(const TexasHoldemLanFrame &envelope);
    void handleLeaveRequest(const TexasHoldemLanFrame &envelope);
    std::optional<QString> releaseHostSeat(const QString &deviceId);
    void runRobots();
    void afterHostTableChange();

    // Joining.
    bool shouldHandleClientFrame(const TexasHoldemLanFrame &envelope) const;
    bool isPendingJoinResponse(const TexasHoldemLanFrame &envelope) const;
    bool maybeResendPendingJoin(const TexasHoldemLanFrame &envelope);
    void handleClientFrame(const TexasHoldemLanFrame &envelope);
    void clearPendingJoin();
    void clearPendingAction();
    void armJoinTimeout();
    // Sends the pending join (again): one lost request must not cost the seat.
    void sendPendingJoin();
    void trackPendingAction(const Json &frame, const QString &hostDeviceId);
    QCoro::Task<void> handleActionTimeout(QString actionId);
    enum class Pull
    {
        failed,
        // The device answered without a frame: it hosts no table.
        nothing,
        handled,
    };
    QCoro::Task<Pull> fetchHostFrame(RemoteDevice device);
    std::optional<QString> passwordFor(const TexasHoldemLanRoomAnnouncement &room) const;

    LanGameLink *_link;
    std::weak_ptr<const void> _linkLifetime;
    // The room frame to the seats every round and to the others a few at a time.
    std::unique_ptr<LanFrameOutbox> _outbox;
    Inputs _inputs;

    std::unique_ptr<TexasHoldemSessionController> _session;
    std::unique_ptr<TexasHoldemLanHostBinding> _hostBinding;
    std::unique_ptr<TexasHoldemHostTableState> _hostTable;
    QHash<QString, Json> _remoteActionResponses;
    QHash<QString, QStringList> _replyOrderByDevice;
    bool _advertising = false;
    // Opened to join another device's table: its own room is not offered
    // until that join ends without a seat.
    bool _openedToJoin = false;
    // The table is over and the devices not at it were told so.
    bool _closedToOthers = false;
    QTimer _advertisingTimer;
    bool _hostTableStarted = false;
    QString _tableName = defaultTableName;
    int _seatCount = 10;
    qint64 _startingStack = 1000;
    qint64 _smallBlind = 10;
    qint64 _bigBlind = 20;
    bool _fillEmptySeatsWithBots = true;
    bool _requirePassword = false;
    QString _roomPassword;
    LanJoinPasswordGuard _passwordGuard;
    std::optional<QString> _status;

    TexasHoldemLanClientBinding _client;
    bool _refreshingRooms = false;
    std::optional<QString> _pendingJoinHost;
    std::optional<QString> _pendingJoinRoomId;
    std::optional<QString> _pendingJoinRoomToken;
    std::optional<QString> _pendingJoinPassword;
    QTimer _joinTimer;
    // Resends the pending join a few times within its limit.
    QTimer _joinResendTimer;
    // Passwords typed in the join dialog, by host device: a password goes
    // only to the host it was typed for.
    QHash<QString, QString> _joinPasswordsByHost;
    std::optional<QString> _pendingActionId;
    std::optional<QString> _pendingActionHost;
    std::optional<Json> _pendingActionFrame;
    int _pendingActionAttempts = 0;
    QTimer _actionTimer;
};

} // namespace vantrel
