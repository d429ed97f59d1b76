// The frames a Guandan table sends, per device and in order, with bounds
// that hold whatever the number of devices on the LAN: one request in flight
// per device; devices that hold no place at the table (the lobby) share a few
// requests in flight; a device's waiting frames are capped (its oldest go
// first), and a newer room advert or room-closed replaces the one still
// waiting (a newer presence the older), so pushes to a slow device coalesce
// instead of piling up. Frames are cut for their device before they get here.
#pragma once

#include "domain/core/remote_device.h"
#include "platform/json.h"

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

namespace vantrel {

class LanGameLink;

class GuandanLanOutbox
{
public:
    // Requests in flight to lobby devices, all together.
    static constexpr int lobbyInFlight = 8;
    // Frames one device may have waiting.
    static constexpr int queuedPerDevice = 64;

    // `atTable` tells the devices whose frames never wait for the lobby's
    // share (the devices seated here, or the host of the table this device
    // sits at).
    GuandanLanOutbox(LanGameLink *link, std::function<bool(const QString &deviceId)> atTable);
    ~GuandanLanOutbox();
    GuandanLanOutbox(const GuandanLanOutbox &) = delete;
    GuandanLanOutbox &operator=(const GuandanLanOutbox &) = delete;

    void push(const RemoteDevice &device, Json frame);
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
    QHash<QString, Queue> _queues;
    // Lobby devices with frames waiting for a free request, oldest first.
    std::deque<QString> _waitingLobby;
    int _inFlight = 0;
    int _lobbyInFlight = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace vantrel
