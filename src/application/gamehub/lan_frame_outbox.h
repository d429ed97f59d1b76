// The frames a room's device sends, per device and in order, with bounds that
// hold whatever the number of devices on the LAN: one request in flight per
// device; devices that hold no place at the table (the lobby) share a few
// requests in flight; a device's waiting frames are capped (its oldest go
// first), and a newer room or room-closed frame replaces the one still
// waiting (a newer presence the older), so pushes to a slow device coalesce
// instead of piling up. A round of room adverts reaches the table and, in
// turn, a share of the others, so a round is bounded by the bounded device
// list. Frames are cut for their device before they get here.
#pragma once

#include "domain/core/remote_device.h"
#include "platform/json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

class LanFrameOutbox
{
public:
    // Requests in flight to lobby devices, all together.
    static constexpr int lobbyInFlight = 8;
    // Lobby devices one advert round reaches at least.
    static constexpr int lobbyAdvertsPerRound = 16;
    // Rounds in which every lobby device hears of the room: at 2 s a round,
    // inside the time after which a Game Center drops a room it stopped
    // hearing of. The device list is bounded, so a round is too.
    static constexpr int roundsToReachLobby = 4;
    // Frames one device may have waiting.
    static constexpr int queuedPerDevice = 64;

    // `atTable` tells the devices whose frames never wait for the lobby's
    // share (the devices seated here, or the host of the table this device
    // sits at).
    LanFrameOutbox(LanGameLink *link, std::function<bool(const QString &deviceId)> atTable);
    ~LanFrameOutbox();
    LanFrameOutbox(const LanFrameOutbox &) = delete;
    LanFrameOutbox &operator=(const LanFrameOutbox &) = delete;

    // Told after each push whether it reached the device.
    void setDeliveryHook(std::function<void(const QString &deviceId, bool delivered)> hook)
    {
        _delivered = std::move(hook);
    }

    void push(const RemoteDevice &device, Json frame);
    // One round of a room's adverts over `devices`: every device at the table
    // and the next others in turn, lobbyAdvertsPerRound or a
    // roundsToReachLobby-th of them, whichever is more (none when `toLobby`
    // is false). `frameFor` gives a device's frame, or nothing to pass it by.
    void advertise(const QList<RemoteDevice> &devices,
                   const std::function<std::optional<Json>(const RemoteDevice &)> &frameFor,
                   bool toLobby = true);
    // Pushes one frame to each device, `inFlight` at a time, for the frames a
    // room sends as it goes (room-closed): it needs no outbox and stops when
    // the link goes. The first pushes start before it first waits.
    static QCoro::Task<void> pushEach(LanGameLink &link, QList<RemoteDevice> devices, Json frame,
                                      qsizetype inFlight = lobbyInFlight);
    // Frames not yet sent, and requests under way.
    int waiting() const;
    int inFlight() const { return _inFlight; }

private:
    struct Queue
    {
        RemoteDevice device;
        std::deque<Json> frames;
        bool sending = false;
        bool lobby = false;
    };

    void startNext();
    bool start(const QString &deviceId);
    void finished(const QString &deviceId);

    LanGameLink *_link;
    std::function<bool(const QString &)> _atTable;
    std::function<void(const QString &, bool)> _delivered;
    QHash<QString, Queue> _queues;
    // Lobby devices with frames waiting for a free request, oldest first.
    std::deque<QString> _waitingLobby;
    int _inFlight = 0;
    int _lobbyInFlight = 0;
    qsizetype _lobbyCursor = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace vantrel
