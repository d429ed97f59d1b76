// What one LAN Hold'em table screen shows and what it asks of the session,
// apart from drawing. The session lives in the application layer: a room
// host of this device's own table (its lobby settings, seats and hands) and
// a table client for the tables other devices host. A screen opened as a
// table (not to join one) offers its own table while it sits at no other;
// one opened to join a table offers none, and once that table is over for
// it (refused, left, closed, its host gone) it has ended. It also holds the
// host's own seat at its table and the passwords typed for joins. Every
// change ends with changed().
#pragma once

#include "application/gamehub/lan_table_timing.h"
#include "application/holdem/texas_holdem_lan_room_host.h"
#include "application/holdem/texas_holdem_lan_table_client.h"
#include "application/holdem/texas_holdem_sound_effects.h"
#include "domain/holdem/texas_holdem_lan_frame.h"
#include "platform/clock.h"
#include "presentation/games/holdem/holdem_table_model.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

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
        // The table's timing, and the clock it runs on.
        std::shared_ptr<Clock> clock;
        LanTableTiming timing;
    };

    enum class View
    {
        snapshotTable,
        waitingForStart,
        hostTable,
        lobby,
        // Opened to join a table, not seated at it (yet).
        joining,
    };

    // Without a link nothing leaves the device (screenshots, layout tests).
    TexasHoldemSessionState(LanGameLink *link, Inputs inputs, QObject *parent = nullptr);
    // Closes the hosted room, or gives up the seat at another device's table.
    ~TexasHoldemSessionState() override;

    // Joins roomToJoin, when given. The screen calls it once it is shown.
    void start();
    View view() const;
    bool openedAsTable() const { return !_inputs.roomToJoin; }
    // Opened to join a table, this screen is no longer at it nor joining it.
    bool hasEnded() const;
    const std::optional<TexasHoldemStatus> &status() const { return _status; }

    // --- Lobby (set through host(); each setting clears the status) ---
    const TexasHoldemLanRoomHost::Settings &settings() const { return _host->settings(); }
    QString effectiveTableName() const { return _host->effectiveTableName(); }
    QString hostName() const;
    int joinedPlayerCount() const { return _host->joinedPlayerCount(); }
    bool hostTableStarted() const { return _host->tableStarted(); }
    void startHostTable();

    // --- Hosting ---
    TexasHoldemLanRoomHost &host() const { return *_host; }
    TexasHoldemSessionController &session() const { return _host->session(); }
    // Null until the lobby start.
    TexasHoldemHostTableState *hostTable() const { return _hostTable.get(); }
    bool isAdvertising() const { return _host->isOpen(); }
    // Whether closing this screen would send another device away from its
    // own table.
    bool hostsOtherDevices() const { return _host->hostsOtherDevices(); }
    bool canAutoActForPlayer(const QString &playerId) const
    {
        return _host->canAutoActForPlayer(playerId);
    }
    // What a pull by another device gets while this device hosts.
    std::optional<Json> answerPull(const QString &viewerDeviceId,
                                   const QString &viewerPublicKey) const
    {
        return _host->answerPull(viewerDeviceId, viewerPublicKey);
    }

    // --- Joining ---
    TexasHoldemLanTableClient &client() const { return *_client; }
    const TexasHoldemLanClientBinding &clientBinding() const { return _client->binding(); }
    bool isSeated() const { return _client->isSeated(); }
    bool isSeatedWithSnapshot() const;
    // The players the table on screen shows away.
    QStringList awayPlayerIds() const;
    // The room of the table on screen: the joined one while seated (none
    // until its room frame is known), else this device's own.
    std::optional<HoldemRoomLabel> tableRoom() const;
    QList<TexasHoldemLanRoomAnnouncement> visibleRooms() const { return _client->rooms(); }
    bool hasRemoteDevices() const { return _client->hasRemoteDevices(); }
    bool isRefreshingRooms() const { return _client->isRefreshing(); }
    std::optional<QString> pendingJoinHostDeviceId() const;
    std::optional<QString> pendingActionId() const { return _client->pendingActionId(); }
    QCoro::Task<void> joinRoom(TexasHoldemLanRoomAnnouncement announcement);
    void sendClientAction(const TexasHoldemAction &action) { _client->act(action); }
    void sendNextHandRequest() { _client->requestNextHand(); }
    void leaveClientTable() { _client->leave(); }
    QCoro::Task<void> refreshRoomFrames();

    // One frame of the controller's Hold'em frame stream. Never throws.
    void handleFrame(const TexasHoldemLanFrame &envelope);
    // The device list changed.
    void handleDevicesChanged();

Q_SIGNALS:
    void changed();
    // The host's session changed outside its own table (a remote seat acted,
    // a seat went away): the host table shows it again.
    void hostTableChanged();

private:
    void setStatus(std::optional<TexasHoldemStatus> status);
    // Follows the client: a seat taken elsewhere closes this device's own
    // table, a seat lost there opens it again.
    void followClient();
    std::optional<QString> passwordFor(const TexasHoldemLanRoomAnnouncement &room) const;

    // Stands in for the network when the screen has none.
    std::unique_ptr<LanGameLink> _offline;
    LanGameLink *_link;
    std::weak_ptr<const void> _linkLifetime;
    Inputs _inputs;
    std::unique_ptr<TexasHoldemLanRoomHost> _host;
    std::unique_ptr<TexasHoldemLanTableClient> _client;
    std::unique_ptr<TexasHoldemHostTableState> _hostTable;
    std::optional<TexasHoldemStatus> _status;
    bool _wasSeated = false;
    bool _joinBegun = false;
    bool _lookingUp = false;
    // Passwords typed in the join dialog, by host device: a password goes
    // only to the host it was typed for.
    QHash<QString, QString> _joinPasswordsByHost;
};

} // namespace vantrel
