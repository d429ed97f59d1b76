/*
 * Sends queued frames through the link with one coroutine per busy device. push() files a frame
 * and either starts the device's coroutine, leaves the frame to one already running, or puts a
 * lobby device in line. The coroutine drains the queue, then finished() gives back its request and
 * startNext() passes free lobby places on. No lock guards the queues and counters, so push() and
 * the resumed coroutines must run on the same thread.
 */
#include "application/guandan/guandan_lan_outbox.h"

#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "platform/async.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Frames that say how things are now: a newer one of a kind makes an older
// one moot (the room as the host has it, or a device saying it is there).
int nowKind(const Json &frame)
{
    const auto type = frame.find("type");
    if (type == frame.end() || !type->is_string())
        return 0;
    // An advert and a room-closed share a kind, so whichever is pushed later removes the other
    // while it waits.
    if (*type == guandan_lan::roomFrame || *type == guandan_lan::roomClosedFrame)
        return 1;
    return *type == guandan_lan::presenceFrame ? 2 : 0;
}

} // namespace

GuandanLanOutbox::GuandanLanOutbox(LanGameLink *link,
                                   std::function<bool(const QString &deviceId)> atTable)
    : _link(link), _atTable(std::move(atTable))
{
}

GuandanLanOutbox::~GuandanLanOutbox()
{
    *_alive = false;
}

void GuandanLanOutbox::push(const RemoteDevice &device, Json frame)
{
    if (!_link || device.id.isEmpty())
        return;
    Queue &queue = _queues[device.id];
    queue.device = device;
    if (const int kind = nowKind(frame))
        std::erase_if(queue.frames,
                      [kind](const Json &waiting) { return nowKind(waiting) == kind; });
    // At 64 waiting frames the oldest is dropped before the new one goes in. The frame being sent
    // has already left the queue and does not count.
    if (int(queue.frames.size()) >= queuedPerDevice)
        queue.frames.pop_front();
    queue.frames.push_back(std::move(frame));
    // Returning before the lobby flag is touched matters: finished() must see the same flag
    // start() counted by, or _lobbyInFlight would drift.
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

int GuandanLanOutbox::waiting() const
{
    int count = 0;
    for (const Queue &queue : _queues)
        count += int(queue.frames.size());
    return count;
}

bool GuandanLanOutbox::start(const QString &deviceId)
{
    const auto found = _queues.find(deviceId);
    if (found == _queues.end() || found->sending || found->frames.empty())
        return false;
    // Marked and counted before the spawn, so finished() finds its counts in place however soon
    // the coroutine ends.
    found->sending = true;
    ++_inFlight;
    if (found->lobby)
        ++_lobbyInFlight;
    spawn(
        [](GuandanLanOutbox *self, std::weak_ptr<bool> alive, QString id) -> QCoro::Task<void> {
            const std::weak_ptr<const void> linkLifetime = self->_link->lifetime();
            while (true) {
                // Looked up afresh each round, because a push during the await may insert into the
                // hash and invalidate an iterator.
                const auto queue = self->_queues.find(id);
                if (queue == self->_queues.end() || queue->frames.empty() || linkLifetime.expired())
                    break;
                // Copied for the same reason, and read each round so that the next frame uses the
                // details of the latest push.
                const RemoteDevice device = queue->device;
                Json frame = std::move(queue->frames.front());
                queue->frames.pop_front();
                try {
                    co_await self->_link->sendFrame(device, std::move(frame));
                } catch (const std::exception &) {
                    // Lost frames are made up by the next advert or resend.
                }
                // The outbox may have been destroyed during the send, taking _alive with it; from
                // then on self must not be touched, not even for finished().
                if (alive.expired())
                    co_return;
            }
            self->finished(id);
        }(this, _alive, deviceId),
        u"guandan frames"_s);
    return true;
}

void GuandanLanOutbox::finished(const QString &deviceId)
{
    const auto queue = _queues.find(deviceId);
    if (queue == _queues.end())
        return;
    queue->sending = false;
    --_inFlight;
    if (queue->lobby)
        --_lobbyInFlight;
    // A queue with frames left, as when the link has gone, is kept.
    if (queue->frames.empty())
        _queues.erase(queue);
    startNext();
}

void GuandanLanOutbox::startNext()
{
    // A loop, because start() refuses a device that is already sending or has nothing queued, and
    // the place then goes to the next in line.
    while (_lobbyInFlight < lobbyInFlight && !_waitingLobby.empty()) {
        const QString id = _waitingLobby.front();
        _waitingLobby.pop_front();
        start(id);
    }
}

} // namespace vantrel
