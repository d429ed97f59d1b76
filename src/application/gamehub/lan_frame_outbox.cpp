/*
 * Sends each device's frames one at a time from its own queue and bounds how many lobby devices
 * are served at once. push() queues a frame and, unless that device already has a send loop,
 * start() runs one until the queue is empty; finished() then gives back the slot and startNext()
 * passes it to waiting lobby devices. The loops are coroutines that can outlive the outbox, so
 * they check _alive after each wait before touching it.
 */
#include "application/gamehub/lan_frame_outbox.h"

#include "application/gamehub/lan_game_link.h"
#include "platform/async.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Frames that say how things are now: a newer one of a kind makes an older
// one moot (the room as the host has it, or a device saying it is there).
// Every room game names them alike.
int nowKind(const Json &frame)
{
    const auto type = frame.find("type");
    if (type == frame.end() || !type->is_string())
        return 0;
    // Both share a kind, so a waiting room frame gives way to room-closed and the other way round;
    // kind 0 is never replaced, only capped.
    if (*type == "room" || *type == "room-closed")
        return 1;
    return *type == "presence" ? 2 : 0;
}

} // namespace

LanFrameOutbox::LanFrameOutbox(LanGameLink *link,
                               std::function<bool(const QString &deviceId)> atTable)
    : _link(link), _atTable(std::move(atTable))
{
}

LanFrameOutbox::~LanFrameOutbox()
{
    *_alive = false;
}

void LanFrameOutbox::push(const RemoteDevice &device, Json frame)
{
    if (!_link || device.id.isEmpty())
        return;
    Queue &queue = _queues[device.id];
    queue.device = device;
    if (const int kind = nowKind(frame))
        std::erase_if(queue.frames,
                      [kind](const Json &waiting) { return nowKind(waiting) == kind; });
    if (int(queue.frames.size()) >= queuedPerDevice)
        queue.frames.pop_front();
    queue.frames.push_back(std::move(frame));
    // The running loop looks at the queue again after each send and takes this frame up. Leaving
    // before `lobby` is written keeps the flag as start() counted it, so finished() lowers the
    // same counter.
    if (queue.sending)
        return;
    if (_atTable && _atTable(device.id)) {
        queue.lobby = false;
        start(device.id);
        return;
    }
    queue.lobby = true;
    if (_lobbyInFlight < lobbyInFlight)
        start(device.id);
    else if (std::find(_waitingLobby.begin(), _waitingLobby.end(), device.id) ==
             _waitingLobby.end())
        _waitingLobby.push_back(device.id);
}

void LanFrameOutbox::advertise(
    const QList<RemoteDevice> &devices,
    const std::function<std::optional<Json>(const RemoteDevice &)> &frameFor, bool toLobby)
{
    QList<qsizetype> lobby;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (!_atTable || !_atTable(devices[i].id)) {
            if (toLobby)
                lobby.append(i);
            continue;
        }
        if (auto frame = frameFor(devices[i]))
            push(devices[i], std::move(*frame));
    }
    if (lobby.isEmpty())
        return;
    // The others in turn: a round's cost is bounded by the list's.
    const qsizetype share = (lobby.size() + roundsToReachLobby - 1) / roundsToReachLobby;
    // With 100 lobby devices the share is (100 + 3) / 4 = 25 and wins; with 40 it is 10, so 16 are
    // reached; with 5, all 5.
    const qsizetype count =
        std::min<qsizetype>(lobby.size(), std::max<qsizetype>(share, lobbyAdvertsPerRound));
    const qsizetype first = _lobbyCursor % lobby.size();
    for (qsizetype i = 0; i < count; ++i) {
        const RemoteDevice &device = devices[lobby[(first + i) % lobby.size()]];
        if (auto frame = frameFor(device))
            push(device, std::move(*frame));
    }
    // Stored unwrapped, as the next round takes it modulo the lobby's size at that time. With 40
    // devices the rounds begin at 0, 16, 32 and then 8 (48 % 40).
    _lobbyCursor = first + count;
}

QCoro::Task<void> LanFrameOutbox::pushEach(LanGameLink &link, QList<RemoteDevice> devices,
                                           Json frame, qsizetype inFlight)
{
    const std::weak_ptr<const void> lifetime = link.lifetime();
    const qsizetype step = std::max<qsizetype>(inFlight, 1);
    for (qsizetype first = 0; first < devices.size(); first += step) {
        if (lifetime.expired())
            co_return;
        std::vector<QCoro::Task<void>> pushes;
        for (qsizetype i = first; i < std::min(devices.size(), first + step); ++i)
            pushes.push_back(link.sendFrame(devices[i], frame));
        for (QCoro::Task<void> &push : pushes) {
            try {
                co_await push;
            } catch (const std::exception &) {
                // An unreachable device learns it when the room frames stop.
            }
        }
    }
}

int LanFrameOutbox::waiting() const
{
    int count = 0;
    for (const Queue &queue : _queues)
        count += int(queue.frames.size());
    return count;
}

bool LanFrameOutbox::start(const QString &deviceId)
{
    const auto found = _queues.find(deviceId);
    if (found == _queues.end() || found->sending || found->frames.empty())
        return false;
    // Marked and counted before the coroutine is called, because it runs at once up to its first
    // real wait and could reach finished() before this method returns.
    found->sending = true;
    ++_inFlight;
    if (found->lobby)
        ++_lobbyInFlight;
    // The coroutine gets its values as parameters, which are copied into its frame; captures would
    // die with the temporary lambda.
    spawn(
        [](LanFrameOutbox *self, std::weak_ptr<bool> alive, QString id) -> QCoro::Task<void> {
            const std::weak_ptr<const void> linkLifetime = self->_link->lifetime();
            while (true) {
                // Looked up afresh each round, since pushes during a wait can change the hash and
                // invalidate iterators.
                const auto queue = self->_queues.find(id);
                if (queue == self->_queues.end() || queue->frames.empty() || linkLifetime.expired())
                    break;
                const RemoteDevice device = queue->device;
                // Taken out before the send, so a newer room frame replaces only what still waits,
                // not the frame in flight.
                Json frame = std::move(queue->frames.front());
                queue->frames.pop_front();
                bool delivered = true;
                try {
                    co_await self->_link->sendFrame(device, std::move(frame));
                } catch (const std::exception &) {
                    // Lost frames are made up by the next advert or resend.
                    delivered = false;
                }
                if (alive.expired())
                    co_return;
                if (self->_delivered) {
                    self->_delivered(id, delivered);
                    // The hook itself may have destroyed the outbox.
                    if (alive.expired())
                        co_return;
                }
            }
            self->finished(id);
        }(this, _alive, deviceId),
        u"room frames"_s);
    return true;
}

void LanFrameOutbox::finished(const QString &deviceId)
{
    const auto queue = _queues.find(deviceId);
    if (queue == _queues.end())
        return;
    queue->sending = false;
    --_inFlight;
    if (queue->lobby)
        --_lobbyInFlight;
    if (queue->frames.empty())
        _queues.erase(queue);
    startNext();
}

void LanFrameOutbox::startNext()
{
    while (_lobbyInFlight < lobbyInFlight && !_waitingLobby.empty()) {
        const QString id = _waitingLobby.front();
        _waitingLobby.pop_front();
        // A device whose queue is gone or already sending is refused and takes no slot, so the
        // loop moves on to the next.
        start(id);
    }
}

} // namespace vantrel
