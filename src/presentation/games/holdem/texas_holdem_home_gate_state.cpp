/*
 * Decides which page is due and keeps the list of announced rooms. Rooms come from frames passed
 * to handleFrame and from pull passes that ask one device after another and send each answer
 * through the same handleFrame, so both meet the same sender checks. Page changes go through
 * openSession and returnHome, which set their fields before emitting changed because listeners
 * read them back. The link can go before this object does, so it is fetched through link() at each
 * use.
 */
#include "presentation/games/holdem/texas_holdem_home_gate_state.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

TexasHoldemHomeGateState::TexasHoldemHomeGateState(LanGameLink *link, Inputs inputs,
                                                   QObject *parent)
    : QObject(parent), _link(link), _inputs(std::move(inputs))
{
    if (_link)
        _linkLifetime = _link->lifetime();
    // Only the fields are set here: nobody can be connected to changed yet, and the activity
    // report waits for start().
    if (_inputs.initialJoinRoom) {
        _sessionRoom = _inputs.initialJoinRoom;
        _showingSession = true;
    }
}

void TexasHoldemHomeGateState::start()
{
    if (_inputs.initialJoinRoom && _inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(true);
    if (hasRemoteDevices())
        spawn(refreshRoomFrames(), u"holdem room pull"_s);
}

std::optional<QString> TexasHoldemHomeGateState::localDeviceId() const
{
    return _inputs.localDeviceId ? _inputs.localDeviceId() : std::nullopt;
}

LanGameLink *TexasHoldemHomeGateState::link() const
{
    // The raw pointer cannot tell that its object is gone; the expired token can, and callers then
    // get null.
    return _link && !_linkLifetime.expired() ? _link : nullptr;
}

QSet<QString> TexasHoldemHomeGateState::liveDeviceIds() const
{
    QSet<QString> live;
    if (LanGameLink *current = link()) {
        for (const RemoteDevice &device : current->devices())
            live.insert(device.id);
    }
    // This device counts as live. Without a link it is the only entry, so a prune then drops the
    // rooms of the others.
    if (const auto local = localDeviceId())
        live.insert(*local);
    return live;
}

QList<TexasHoldemLanRoomAnnouncement> TexasHoldemHomeGateState::visibleRooms() const
{
    QList<TexasHoldemLanRoomAnnouncement> rooms = _roomClient.rooms();
    // Filtered on reading rather than removed from the client, so the filter also takes hold when
    // the id becomes known later.
    if (const auto local = localDeviceId())
        rooms.removeIf([&](const auto &room) { return room.hostDeviceId == *local; });
    return rooms;
}

bool TexasHoldemHomeGateState::hasRemoteDevices() const
{
    LanGameLink *current = link();
    if (!current)
        return false;
    const auto local = localDeviceId();
    const QList<RemoteDevice> devices = current->devices();
    // While the local id is unknown, nullopt differs from every id and any listed device counts as
    // remote.
    return std::any_of(devices.begin(), devices.end(),
                       [&](const RemoteDevice &device) { return device.id != local; });
}

bool TexasHoldemHomeGateState::isFrameFromKnownDeviceKey(const TexasHoldemLanFrame &envelope) const
{
    LanGameLink *current = link();
    if (!current)
        return false;
    const auto device = current->device(envelope.senderDeviceId);
    if (!device)
        return false;
    const QString listed = device->publicKey.trimmed();
    // The empty check matters: a frame without a key becomes an empty string here and would
    // otherwise match a device listed without one.
    return !listed.isEmpty() && envelope.senderPublicKey.value_or(QString()).trimmed() == listed;
}

void TexasHoldemHomeGateState::handleFrame(const TexasHoldemLanFrame &envelope)
{
    if (!link())
        return;
    try {
        if (const auto local = localDeviceId(); local && envelope.senderDeviceId == *local)
            return;
        if (!isFrameFromKnownDeviceKey(envelope))
            return;
        if (_roomClient.handleFrame(envelope))
            Q_EMIT changed();
    } catch (const std::exception &error) {
        logDroppedLanFrame("texas holdem", envelope, error);
    }
}

void TexasHoldemHomeGateState::handleDevicesChanged()
{
    _roomClient.pruneRoomsForHostDeviceIds(liveDeviceIds());
    // Sent even when no room was dropped, since the start page also shows whether other devices
    // are there.
    Q_EMIT changed();
}

QCoro::Task<void> TexasHoldemHomeGateState::refreshRoomFrames()
{
    const auto local = localDeviceId();
    if (_refreshing || !local || !link())
        co_return;
    QPointer<TexasHoldemHomeGateState> self(this);
    // Set before the first suspension, so a second call made while this pass waits returns at the
    // check above.
    _refreshing = true;
    Q_EMIT changed();
    // A copy, so list changes during the waits do not disturb the loop; a device added meanwhile
    // waits for the next pass.
    const QList<RemoteDevice> devices = link()->devices();
    for (const RemoteDevice &device : devices) {
        if (device.id == *local)
            continue;
        // Asked afresh for every pull: the link goes with its controller.
        LanGameLink *current = link();
        if (!current)
            break;
        std::optional<Json> frame;
        try {
            auto fetching = current->fetchFrame(device);
            frame = co_await fetching;
        } catch (const std::exception &) {
            // One device that cannot answer leaves the others to be asked.
        }
        // This object may have been destroyed during the wait, so the check comes before any
        // member is touched, after a failed fetch as well.
        if (!self)
            co_return;
        if (frame) {
            handleFrame(
                lanFrameAs<TexasHoldemLanFrame>(LanGameProtocol::pulledFrame(device, *frame)));
        } else {
            // It answers without a table, or not at all: whatever it announced
            // before is over or gone.
            _roomClient.forgetRoomOf(device.id);
        }
    }
    // Also reached when the link went and the loop broke off. Forgetting a room emits nothing
    // itself, so the signal below is what shows it.
    _refreshing = false;
    Q_EMIT changed();
}

void TexasHoldemHomeGateState::openSession(std::optional<TexasHoldemLanRoomAnnouncement> room)
{
    _notice.reset();
    _sessionRoom = std::move(room);
    _showingSession = true;
    // The gate only queues its rebuild on this, so the activity callback below runs before the
    // session screen is made.
    Q_EMIT changed();
    if (_inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(true);
}

void TexasHoldemHomeGateState::createRoom()
{
    openSession(std::nullopt);
}

void TexasHoldemHomeGateState::joinRoom(const TexasHoldemLanRoomAnnouncement &announcement)
{
    openSession(announcement);
}

void TexasHoldemHomeGateState::returnHome(std::optional<TexasHoldemStatus> notice)
{
    // A plain close passes nothing, which also clears any earlier reason.
    _notice = std::move(notice);
    _showingSession = false;
    _sessionRoom.reset();
    Q_EMIT changed();
    // The table is over here: nothing is left to continue.
    if (_inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(false);
    spawn(refreshRoomFrames(), u"holdem room pull"_s);
}

} // namespace vantrel
