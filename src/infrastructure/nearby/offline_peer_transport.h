// A nearby non-IP transport: advertise, discover, connect and move byte
// payloads between endpoints. Events are a broadcast stream (Qt signals): a
// listener that connects late misses earlier events.
#pragma once

#include "infrastructure/nearby/offline_peer_event.h"
#include "infrastructure/nearby/offline_peer_transport_kind.h"
#include "platform/channels/channel_value.h"

#include <QObject>
#include <qcoro/qcorotask.h>

namespace vantrel {

class OfflinePeerTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual OfflinePeerTransportKind kind() const = 0;
    // Whether the provider can be used on this device now.
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<void> startAdvertising(QString serviceId, QString localName,
                                               ChannelValue metadata) = 0;
    virtual QCoro::Task<void> startDiscovery(QString serviceId,
                                             ChannelValue metadata = ChannelValue::emptyMap()) = 0;
    virtual QCoro::Task<void> requestConnection(QString endpointId,
                                                ChannelValue metadata = ChannelValue::emptyMap()) = 0;
    virtual QCoro::Task<void> acceptConnection(QString endpointId, bool accepted) = 0;
    // Gives the provider's payload id.
    virtual QCoro::Task<QString> sendBytes(QString endpointId, QByteArray bytes) = 0;
    // Ends advertising, discovery and connections.
    virtual QCoro::Task<void> stop() = 0;

Q_SIGNALS:
    void eventReceived(const vantrel::OfflinePeerEvent &event);
    // An error item on the event stream (a malformed event map, a channel error).
    void eventFailed(const QString &text);
};

} // namespace vantrel
