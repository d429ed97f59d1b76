// What the Hold'em window's gate holds apart from drawing: which page shows
// (the start page or the table session), the room the session joins, and a
// room list of its own kept from pushed room frames and from pull passes over
// the known devices (at start, on the refresh action, back from a table),
// and why the last table it joined ended.
#pragma once

#include "application/holdem/texas_holdem_lan_client_binding.h"
#include "application/holdem/texas_holdem_table_notice.h"
#include "domain/holdem/texas_holdem_lan_frame.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

class TexasHoldemHomeGateState : public QObject
{
    Q_OBJECT

public:
    struct Inputs
    {
        // A room to open the table session for at once.
        std::optional<TexasHoldemLanRoomAnnouncement> initialJoinRoom;
        // The local device id, once the identity is loaded.
        std::function<std::optional<QString>()> localDeviceId;
        // Told true when the user creates or joins a table.
        std::function<void(bool active)> onRoomActivityChanged;
    };

    TexasHoldemHomeGateState(LanGameLink *link, Inputs inputs, QObject *parent = nullptr);

    // Once the gate shows: reports the initial join and pulls the rooms when
    // other devices are known.
    void start();

    bool showingSession() const { return _showingSession; }
    const std::optional<TexasHoldemLanRoomAnnouncement> &sessionRoom() const
    {
        return _sessionRoom;
    }
    bool refreshing() const { return _refreshing; }
    // The rooms by title, without those this device hosts.
    QList<TexasHoldemLanRoomAnnouncement> visibleRooms() const;
    bool hasRemoteDevices() const;

    // One frame of the controller's Hold'em frame stream. Never throws.
    void handleFrame(const TexasHoldemLanFrame &envelope);
    // Forgets the rooms of devices that left the list; pulls nothing.
    void handleDevicesChanged();
    // One pass over the known devices, one after another; a running pass
    // makes a second start do nothing.
    QCoro::Task<void> refreshRoomFrames();

    void createRoom();
    void joinRoom(const TexasHoldemLanRoomAnnouncement &announcement);
    // Back to the start page, telling why when a table ended for this device.
    void returnHome(std::optional<TexasHoldemStatus> notice = std::nullopt);
    // Why the last table ended, until a table is opened again.
    const std::optional<TexasHoldemStatus> &notice() const { return _notice; }

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> localDeviceId() const;
    // The link while it lasts (its controller may go first); null after.
    LanGameLink *link() const;
    QSet<QString> liveDeviceIds() const;
    bool isFrameFromKnownDeviceKey(const TexasHoldemLanFrame &envelope) const;
    void openSession(std::optional<TexasHoldemLanRoomAnnouncement> room);

    LanGameLink *_link;
    std::weak_ptr<const void> _linkLifetime;
    Inputs _inputs;
    TexasHoldemLanClientBinding _roomClient;
    bool _refreshing = false;
    bool _showingSession = false;
    std::optional<TexasHoldemLanRoomAnnouncement> _sessionRoom;
    std::optional<TexasHoldemStatus> _notice;
};

} // namespace vantrel
