/*
 * Simulates two nearby devices inside one process. Each end changes the pair's shared `_pending`
 * and `_connected` flags at once but tells its listeners through queued events, so the state runs
 * ahead of what listeners have seen. Control passes from advertising and discovery through
 * reportFoundIfVisible to requestConnection, then to acceptConnection on both ends, and only then
 * does sendBytes deliver. Either end may be destroyed before the pair, or outlive it, so both
 * sides check their pointers.
 */
#include "support/offline_transport_pair.h"

#include "platform/channels/platform_channel_error.h"

#include <QCoreApplication>

namespace vantrel::test {

using namespace Qt::StringLiterals;

FakeOfflinePeerTransport::FakeOfflinePeerTransport(OfflineTransportPair *pair, QString endpointId)
    : _pair(pair), _endpointId(std::move(endpointId))
{
    qRegisterMetaType<OfflinePeerEvent>();
}

void FakeOfflinePeerTransport::post(const OfflinePeerEvent &event)
{
    // The end is the context object, so Qt drops the queued event if the end is destroyed first.
    // Queuing also keeps listeners from running while a method is still changing the pair's flags.
    QMetaObject::invokeMethod(
        this, [this, event] { Q_EMIT eventReceived(event); }, Qt::QueuedConnection);
}

QCoro::Task<bool> FakeOfflinePeerTransport::isAvailable()
{
    calls.append(u"isAvailable"_s);
    co_return available;
}

QCoro::Task<void> FakeOfflinePeerTransport::startAdvertising(QString serviceId, QString name,
                                                             ChannelValue metadata)
{
    Q_UNUSED(serviceId)
    calls.append(u"startAdvertising"_s);
    // Failing here leaves the name, metadata and advertising flag as they were, though the call is
    // already recorded.
    if (failAdvertisingWith)
        throw PlatformChannelError(u"advertising_failed"_s, *failAdvertisingWith);
    localName = name;
    advertisedMetadata = metadata;
    advertising = true;
    if (_pair)
        _pair->reportFoundIfVisible();
    co_return;
}

QCoro::Task<void> FakeOfflinePeerTransport::startDiscovery(QString serviceId, ChannelValue metadata)
{
    Q_UNUSED(serviceId)
    Q_UNUSED(metadata)
    calls.append(u"startDiscovery"_s);
    discovering = true;
    if (_pair)
        _pair->reportFoundIfVisible();
    co_return;
}

QCoro::Task<void> FakeOfflinePeerTransport::requestConnection(QString endpointId, ChannelValue metadata)
{
    Q_UNUSED(metadata)
    calls.append(u"requestConnection"_s);
    ++connectionRequests;
    auto *peer = _pair ? _pair->other(this) : nullptr;
    if (!peer || peer->endpointId() != endpointId)
        throw PlatformChannelError(u"unknown_endpoint"_s, u"Unknown endpoint."_s);
    // While a request is pending or connected, another from either end is counted but posts
    // nothing; going on would wipe acceptances already given.
    if (_pair->_connected || _pair->_pending)
        co_return;
    _pair->_pending = true;
    _accepted = false;
    peer->_accepted = false;
    post(OfflinePeerConnectionChanged{endpointId, OfflinePeerConnectionState::connecting, {}});
    post(OfflinePeerConnectionChanged{endpointId, OfflinePeerConnectionState::awaitingAcceptance, {}});
    peer->post(OfflinePeerConnectionChanged{_endpointId, OfflinePeerConnectionState::awaitingAcceptance, {}});
}

QCoro::Task<void> FakeOfflinePeerTransport::acceptConnection(QString endpointId, bool accepted)
{
    Q_UNUSED(endpointId)
    calls.append(u"acceptConnection"_s);
    if (!_pair || !_pair->_pending || !accepted)
        co_return;
    _accepted = true;
    _pair->connectionAccepted();
}

QCoro::Task<QString> FakeOfflinePeerTransport::sendBytes(QString endpointId, QByteArray bytes)
{
    auto *peer = _pair ? _pair->other(this) : nullptr;
    if (failSendsWith)
        throw PlatformChannelError(u"send_failed"_s, *failSendsWith);
    if (!peer || !_pair->_connected || peer->endpointId() != endpointId)
        throw PlatformChannelError(u"not_connected"_s, u"Endpoint is not connected."_s);
    sent.append(bytes);
    // Numbers count up per end: the first payload of "endpoint-a" is "endpoint-a-payload-1". A
    // dropped payload uses up a number and returns its id as well, so the sender cannot tell that
    // it was lost.
    const QString payloadId = _endpointId + u"-payload-"_s + QString::number(++_payloads);
    if (dropOutgoing && dropOutgoing(bytes))
        co_return payloadId;
    const QByteArray delivered = rewriteOutgoing ? rewriteOutgoing(bytes) : bytes;
    peer->post(OfflinePeerBytesReceived{_endpointId, delivered});
    co_return payloadId;
}

QCoro::Task<void> FakeOfflinePeerTransport::stop()
{
    calls.append(u"stop"_s);
    advertising = false;
    discovering = false;
    if (_pair && _pair->_connected)
        _pair->disconnect();
    co_return;
}

OfflineTransportPair::OfflineTransportPair(QString firstEndpointId, QString secondEndpointId)
    : _first(new FakeOfflinePeerTransport(this, std::move(firstEndpointId))),
      _second(new FakeOfflinePeerTransport(this, std::move(secondEndpointId)))
{
}

OfflineTransportPair::~OfflineTransportPair()
{
    for (auto *end : {_first.data(), _second.data()}) {
        if (!end)
            continue;
        // An end with a parent outlives the pair, so its back pointer is cleared and later calls
        // find no peer. An end without a parent still belongs to the pair and is deleted here.
        end->_pair = nullptr;
        if (!end->parent())
            delete end;
    }
}

FakeOfflinePeerTransport *OfflineTransportPair::other(const FakeOfflinePeerTransport *end) const
{
    return end == _first ? _second.data() : _first.data();
}

void OfflineTransportPair::reportFoundIfVisible()
{
    if (!_first || !_second)
        return;
    for (auto *end : {_first.data(), _second.data()}) {
        auto *peer = other(end);
        // Both start methods lead here, so their order does not matter, and `_found` stops a
        // repeated report. Each direction stands alone: if the first end only discovers and the
        // second only advertises, just the first gets an event.
        if (end->discovering && peer->advertising && !end->_found) {
            end->_found = true;
            OfflinePeer found;
            found.endpointId = peer->endpointId();
            found.name = peer->localName;
            found.metadata = peer->advertisedMetadata;
            end->post(OfflinePeerFound{found});
        }
    }
}

void OfflineTransportPair::connectionAccepted()
{
    // The first acceptance finds the other end's flag still false and returns; the second one
    // connects.
    if (!_first || !_second || !_first->_accepted || !_second->_accepted)
        return;
    _pending = false;
    _connected = true;
    _first->post(OfflinePeerConnectionChanged{_second->endpointId(), OfflinePeerConnectionState::connected, {}});
    _second->post(OfflinePeerConnectionChanged{_first->endpointId(), OfflinePeerConnectionState::connected, {}});
}

void OfflineTransportPair::disconnect()
{
    _pending = false;
    _connected = false;
    if (!_first || !_second)
        return;
    // `_found` stays set, so a dropped connection brings no new found event by itself.
    _first->_accepted = _second->_accepted = false;
    _first->post(OfflinePeerConnectionChanged{_second->endpointId(), OfflinePeerConnectionState::disconnected, {}});
    _second->post(OfflinePeerConnectionChanged{_first->endpointId(), OfflinePeerConnectionState::disconnected, {}});
}

void OfflineTransportPair::losePeer()
{
    _pending = false;
    _connected = false;
    if (!_first || !_second)
        return;
    // Unlike in disconnect, `_found` is cleared, so the next start call or rediscover can report
    // the peer again.
    _first->_found = _second->_found = false;
    _first->_accepted = _second->_accepted = false;
    _first->post(OfflinePeerLost{_second->endpointId()});
    _second->post(OfflinePeerLost{_first->endpointId()});
}

void OfflineTransportPair::rediscover()
{
    if (!_first || !_second)
        return;
    _first->_found = _second->_found = false;
    reportFoundIfVisible();
}

} // namespace vantrel::test
