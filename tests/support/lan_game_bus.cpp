/*
 * Passes frames between peers in one process over the Qt event loop, in place of a network. A push
 * runs from sendFrame, through a gate while sends are held, to deliver, which queues it for a
 * later turn, logs it and calls the receiver's onFrame. A pull runs through fetchFrame to the
 * target's snapshot provider and can be held before the question or before the answer. Ids are
 * looked up when a frame arrives or a pull is answered, so renames, routes and removals also
 * affect traffic under way. Tests call settle to let queued frames and their follow-ups run out.
 */
#include "support/lan_game_bus.h"

#include "platform/errors.h"
#include "support/json_text.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

namespace vantrel::test {

LanGameBus::Peer::Peer(LanGameBus &bus, QString deviceId, QString name, QString publicKey)
    : _bus(bus), _deviceId(std::move(deviceId)), _name(std::move(name)),
      _publicKey(std::move(publicKey))
{
}

RemoteDevice LanGameBus::Peer::asDevice() const
{
    RemoteDevice device;
    device.id = _deviceId;
    device.name = _name;
    device.platform = QStringLiteral("linux");
    device.host = QStringLiteral("127.0.0.1");
    device.port = 40000;
    device.publicKey = _publicKey;
    return device;
}

// Lists the others in the order they were added. Unreachable and down peers stay listed; only
// setListed hides one. Each id in `_order` must also be in `_peers`, or `at` throws.
QList<RemoteDevice> LanGameBus::Peer::devices() const
{
    QList<RemoteDevice> devices;
    for (const QString &id : _bus._order) {
        if (id != _deviceId && !_bus._unlisted.contains(id))
            devices.append(_bus._peers.at(id)->asDevice());
    }
    return devices;
}

bool LanGameBus::Peer::isKnownDevice(const QString &deviceId, const QString &publicKey) const
{
    const Peer *known = _bus.peer(deviceId);
    return knownDeviceIds.contains(deviceId) && known && known->publicKey() == publicKey;
}

QCoro::Task<void> LanGameBus::Peer::sendFrame(RemoteDevice device, Json frame)
{
    // Checked when the send starts, before any hold. A peer that is down can neither receive nor
    // send, while an unreachable one can still send.
    if (!_bus.peer(device.id) || _bus._unreachable.contains(device.id) ||
        _bus._down.contains(device.id) || _bus._down.contains(_deviceId))
        throw StateError(QStringLiteral("Peer is unreachable."));
    LanGameFrame envelope;
    envelope.senderDeviceId = _deviceId;
    envelope.senderName = _name;
    envelope.senderInstanceId = _instanceId;
    envelope.frame = std::move(frame);
    envelope.senderPlatform = QStringLiteral("linux");
    envelope.senderPublicKey = _publicKey;
    // A refused send throws above and so uses up no sequence number. Without an instance id the
    // seal names the run after the device, "run-a" for device "a".
    envelope.seal = LanFrameSeal{
        _instanceId.isEmpty() ? QStringLiteral("run-") + _deviceId : _instanceId, ++_sequence};
    // After the wait the coroutine uses only this reference and its own locals, so the sending
    // peer may be gone by then.
    LanGameBus &bus = _bus;
    if (bus._holding) {
        const Completer<void> gate;
        bus._held.append({{_deviceId, device.id, envelope.frame}, gate});
        co_await gate;
    }
    bus.deliver(device.id, envelope);
}

QCoro::Task<std::optional<Json>> LanGameBus::Peer::fetchFrame(RemoteDevice device)
{
    // Copied first: this peer may go while the pull waits.
    LanGameBus &bus = _bus;
    const QString asker = _deviceId;
    const QString key = _publicKey;
    // The gate is copied because releasePulls empties `_pullGate` before it completes the gate.
    if (bus._pullGate) {
        ++bus._heldPulls;
        const Completer<void> gate = *bus._pullGate;
        co_await gate;
        --bus._heldPulls;
    }
    // Looked up after the wait, so a held pull meets the state at its release: a target removed or
    // taken down meanwhile makes it throw.
    Peer *target = bus.target(device.id);
    if (!target || bus._unreachable.contains(device.id) || bus._down.contains(device.id) ||
        bus._down.contains(asker))
        throw StateError(QStringLiteral("Peer is unreachable."));
    // The answer is taken before the second gate, so a held answer shows the target's state from
    // when it was asked, however much changes before it arrives. A pull without an answer is
    // logged as null.
    const std::optional<Json> answer = target->answerPull(asker, key);
    bus._pulls.append({asker, device.id, answer.value_or(Json())});
    if (bus._answerGate) {
        ++bus._heldAnswers;
        const Completer<void> gate = *bus._answerGate;
        co_await gate;
        --bus._heldAnswers;
    }
    co_return answer ? std::optional<Json>(overTheWire(*answer)) : std::nullopt;
}

void LanGameBus::Peer::setSnapshotProvider(SnapshotProvider provider)
{
    _provider = std::move(provider);
}

std::optional<Json> LanGameBus::Peer::answerPull(const QString &viewerDeviceId,
                                                 const QString &viewerPublicKey) const
{
    if (!_provider)
        return std::nullopt;
    return _provider(viewerDeviceId, viewerPublicKey);
}

// Moves the map node instead of making a new peer, so references to the Peer stay valid, and it
// keeps its place in the listing order.
void LanGameBus::renamePeer(const QString &deviceId, const QString &newDeviceId)
{
    auto node = _peers.extract(deviceId);
    if (node.empty())
        return;
    node.key() = newDeviceId;
    node.mapped()->_deviceId = newDeviceId;
    _peers.insert(std::move(node));
    _order.replace(_order.indexOf(deviceId), newDeviceId);
    for (QSet<QString> *set : {&_unreachable, &_unlisted}) {
        if (set->remove(deviceId))
            set->insert(newDeviceId);
    }
}

// Renaming a copy makes it a peer in its own right. Routes to it go first, or frames for the old
// id would still reach it; then ownership moves from `_copies` to `_peers` with the object itself
// staying in place.
void LanGameBus::renamePeer(Peer &renamed, const QString &newDeviceId)
{
    const auto copy = std::find_if(_copies.begin(), _copies.end(),
                                   [&](const auto &held) { return held.get() == &renamed; });
    if (copy == _copies.end()) {
        renamePeer(renamed.deviceId(), newDeviceId);
        return;
    }
    for (auto route = _routes.begin(); route != _routes.end();) {
        route = route->second == &renamed ? _routes.erase(route) : std::next(route);
    }
    renamed._deviceId = newDeviceId;
    _peers[newDeviceId] = std::move(*copy);
    _copies.erase(copy);
    _order.append(newDeviceId);
}

// The reference stays valid until the peer is removed. The key follows from the id: "a" gets
// "key-a".
LanGameBus::Peer &LanGameBus::addPeer(const QString &deviceId, const QString &name)
{
    auto peer = std::make_unique<Peer>(*this, deviceId, name, QStringLiteral("key-") + deviceId);
    Peer &added = *peer;
    _peers[deviceId] = std::move(peer);
    _order.append(deviceId);
    return added;
}

void LanGameBus::holdSends()
{
    _holding = true;
}

void LanGameBus::releaseSends()
{
    releaseSends({});
}

QList<LanGameBus::Delivery> LanGameBus::heldDeliveries() const
{
    QList<Delivery> deliveries;
    for (const HeldSend &held : _held)
        deliveries.append(held.delivery);
    return deliveries;
}

// `order` holds indexes into heldDeliveries(), and those left out follow in sending order: with
// three held, {2} releases 2, 0, 1. Holding ends and the list is emptied before a gate opens, so
// sends started from then on go straight through.
void LanGameBus::releaseSends(const QList<int> &order)
{
    _holding = false;
    QList<HeldSend> held = std::exchange(_held, {});
    QList<int> indexes = order;
    for (int i = 0; i < held.size(); ++i) {
        if (!indexes.contains(i))
            indexes.append(i);
    }
    // Each send resumes on a later turn, in the order its gate opens.
    for (const int i : indexes)
        held[i].gate.complete();
}

// Release before holding again: a second call replaces the gate, and releasePulls would no longer
// reach pulls waiting at the first one.
void LanGameBus::holdPulls()
{
    _pullGate.emplace();
}

void LanGameBus::releasePulls()
{
    if (auto gate = std::exchange(_pullGate, std::nullopt))
        gate->complete();
}

void LanGameBus::holdPullAnswers()
{
    _answerGate.emplace();
}

void LanGameBus::releasePullAnswers()
{
    if (auto gate = std::exchange(_answerGate, std::nullopt))
        gate->complete();
}

void LanGameBus::removePeer(const QString &deviceId)
{
    _peers.erase(deviceId);
    _order.removeAll(deviceId);
}

// Adds a second peer with the same id and key. It is in neither `_peers` nor `_order`, so it can
// send at once but receives and answers pulls only after routeTo points the id at it.
LanGameBus::Peer &LanGameBus::addCopy(const QString &deviceId)
{
    const Peer *first = peer(deviceId);
    _copies.push_back(std::make_unique<Peer>(*this, deviceId, first ? first->name() : deviceId,
                                             first ? first->publicKey() : QString()));
    return *_copies.back();
}

void LanGameBus::routeTo(const QString &deviceId, Peer *copy)
{
    if (copy)
        _routes[deviceId] = copy;
    else
        _routes.erase(deviceId);
}

LanGameBus::Peer *LanGameBus::target(const QString &deviceId) const
{
    const auto routed = _routes.find(deviceId);
    return routed != _routes.end() ? routed->second : peer(deviceId);
}

// Stronger than setReachable: it cuts both directions and also keeps frames already queued for the
// device from reaching its handler.
void LanGameBus::setDown(const QString &deviceId, bool down)
{
    if (down)
        _down.insert(deviceId);
    else
        _down.remove(deviceId);
}

LanGameBus::Peer *LanGameBus::peer(const QString &deviceId) const
{
    const auto found = _peers.find(deviceId);
    return found == _peers.end() ? nullptr : found->second.get();
}

void LanGameBus::setReachable(const QString &deviceId, bool reachable)
{
    if (reachable)
        _unreachable.remove(deviceId);
    else
        _unreachable.insert(deviceId);
}

void LanGameBus::setListed(const QString &deviceId, bool listed)
{
    if (listed)
        _unlisted.remove(deviceId);
    else
        _unlisted.insert(deviceId);
}

// The frame goes through JSON text here, at sending, so the receiver gets parsed values.
// `_inFlight` rises now and falls when the queued call runs, which is how settle knows of frames
// still under way.
void LanGameBus::deliver(const QString &toDeviceId, const LanGameFrame &sent)
{
    LanGameFrame envelope = sent;
    envelope.frame = overTheWire(sent.frame);
    ++_inFlight;
    QMetaObject::invokeMethod(
        &_context,
        [this, toDeviceId, envelope] {
            // Logged before the handler runs, so frames sent in reply come later in the log. A
            // frame nobody takes, because the receiver is gone or down, is logged as well.
            --_inFlight;
            _deliveries.append({envelope.senderDeviceId, toDeviceId, envelope.frame});
            Peer *to = target(toDeviceId);
            if (to && to->onFrame && !_down.contains(toDeviceId))
                to->onFrame(envelope);
        },
        Qt::QueuedConnection);
}

void LanGameBus::settle()
{
    // Handlers push further frames, and hosts push on a later turn of the
    // loop (zero timers); keep turning until a few turns passed quietly.
    int quietTurns = 0;
    // Three quiet turns in a row are needed, and a delivery sets the count back to zero. The upper
    // bound ends the loop when peers keep answering each other. Held sends are not in flight, so
    // settle returns while they wait.
    for (int turns = 0; quietTurns < 3 && turns < 100000; ++turns) {
        const int before = int(_deliveries.size());
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quietTurns = (_inFlight == 0 && _deliveries.size() == before) ? quietTurns + 1 : 0;
    }
}

// Reads the delivery log by addressed id, so frames routed to a copy count under the shared id. An
// empty `type` takes all frames; otherwise a frame without "type" is left out.
QList<Json> LanGameBus::framesTo(const QString &deviceId, const QString &type) const
{
    QList<Json> frames;
    for (const Delivery &delivery : _deliveries) {
        if (delivery.to != deviceId)
            continue;
        if (!type.isEmpty() &&
            !(delivery.frame.contains("type") && delivery.frame["type"] == toUtf8String(type)))
            continue;
        frames.append(delivery.frame);
    }
    return frames;
}

} // namespace vantrel::test
