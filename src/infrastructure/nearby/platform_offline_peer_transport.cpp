/*
 * Forwards transport calls to native code as method channel calls with a map of named arguments,
 * and turns native events back into signals. Both channel names come from the transport's kind.
 * The method channel is there from construction, while the event channel is opened by the first
 * connection to eventReceived. A failed call reaches the awaiting caller as an exception, apart
 * from the diagnostic's fallback; trouble on the event side comes out as eventFailed.
 */
#include "infrastructure/nearby/platform_offline_peer_transport.h"

#include "infrastructure/nearby/channel_value_reading.h"
#include "platform/channels/platform_event_channel.h"
#include "platform/errors.h"

#include <QMetaMethod>

namespace vantrel {

using namespace Qt::StringLiterals;

PlatformOfflinePeerTransport::PlatformOfflinePeerTransport(OfflinePeerTransportKind kind,
                                                           QObject *parent)
    : OfflinePeerTransport(parent), _kind(kind), _channel(methodChannelName(kind))
{
    // Lets eventReceived pass through queued connections, which store a copy of the event by its
    // meta type.
    qRegisterMetaType<OfflinePeerEvent>();
}

PlatformOfflinePeerTransport::~PlatformOfflinePeerTransport() = default;

QString PlatformOfflinePeerTransport::methodChannelName(OfflinePeerTransportKind kind)
{
    // For googleNearby this gives "vantrel/offline_peer/google_nearby", and its events arrive on
    // "vantrel/offline_peer/google_nearby/events".
    return QStringLiteral("vantrel/offline_peer/") + transportName(kind);
}

QCoro::Task<bool> PlatformOfflinePeerTransport::isAvailable()
{
    const ChannelValue answer = co_await _channel.invokeMethod(QStringLiteral("isAvailable"));
    // An answer that is not a boolean, null included, counts as not available and is not an error.
    co_return answer.isBool() && answer.toBool();
}

QCoro::Task<void> PlatformOfflinePeerTransport::startAdvertising(QString serviceId, QString localName,
                                                                 ChannelValue metadata)
{
    co_await _channel.invokeMethod(QStringLiteral("startAdvertising"),
                                   ChannelValue::emptyMap()
                                       .with(u"serviceId"_s, serviceId)
                                       .with(u"localName"_s, localName)
                                       .with(u"metadata"_s, metadata));
}

QCoro::Task<void> PlatformOfflinePeerTransport::startDiscovery(QString serviceId, ChannelValue metadata)
{
    co_await _channel.invokeMethod(QStringLiteral("startDiscovery"),
                                   ChannelValue::emptyMap()
                                       .with(u"serviceId"_s, serviceId)
                                       .with(u"metadata"_s, metadata));
}

QCoro::Task<void> PlatformOfflinePeerTransport::requestConnection(QString endpointId,
                                                                  ChannelValue metadata)
{
    co_await _channel.invokeMethod(QStringLiteral("requestConnection"),
                                   ChannelValue::emptyMap()
                                       .with(u"endpointId"_s, endpointId)
                                       .with(u"metadata"_s, metadata));
}

QCoro::Task<void> PlatformOfflinePeerTransport::acceptConnection(QString endpointId, bool accepted)
{
    co_await _channel.invokeMethod(QStringLiteral("acceptConnection"),
                                   ChannelValue::emptyMap()
                                       .with(u"endpointId"_s, endpointId)
                                       .with(u"accepted"_s, accepted));
}

QCoro::Task<QString> PlatformOfflinePeerTransport::sendBytes(QString endpointId, QByteArray bytes)
{
    const ChannelValue answer = co_await _channel.invokeMethod(
        QStringLiteral("sendBytes"), ChannelValue::emptyMap()
                                       .with(u"endpointId"_s, endpointId)
                                       .with(u"payload"_s, bytes));
    co_return answer.toText();
}

QCoro::Task<QString> PlatformOfflinePeerTransport::sendFile(QString endpointId, QString path)
{
    const ChannelValue answer = co_await _channel.invokeMethod(
        QStringLiteral("sendFile"), ChannelValue::emptyMap()
                                       .with(u"endpointId"_s, endpointId)
                                       .with(u"path"_s, path));
    co_return answer.toText();
}

QCoro::Task<void> PlatformOfflinePeerTransport::stop()
{
    co_await _channel.invokeMethod(QStringLiteral("stop"));
}

QCoro::Task<PlatformOfflinePeerAvailability> PlatformOfflinePeerTransport::availabilityDiagnostic()
{
    bool fallBack = false;
    try {
        const ChannelValue answer =
            co_await _channel.invokeMethod(QStringLiteral("availabilityDiagnostic"));
        // A map is the provider's own account, null leads to the fallback below, and any other
        // type is a FormatError for the caller.
        if (answer.isMap())
            co_return PlatformOfflinePeerAvailability::fromJson(answer);
        fallBack = answer.isNull();
        if (!fallBack)
            throw FormatError(QStringLiteral("Expected a map from availabilityDiagnostic but found ")
                              + QLatin1String(answer.typeName()) + u'.');
    } catch (const MissingPluginError &) {
        fallBack = true;
    }
    // Reached after a null answer or a missing method. The second call is made here because
    // co_await is not allowed inside a catch handler. Only the flag is filled in; if isAvailable
    // fails too, its exception goes to the caller.
    PlatformOfflinePeerAvailability availability;
    availability.available = co_await isAvailable();
    co_return availability;
}

void PlatformOfflinePeerTransport::connectNotify(const QMetaMethod &signal)
{
    // Qt calls this for connections to any signal of the object. Only the first one to
    // eventReceived gets past, so all listeners share one event channel, and connecting to
    // eventFailed alone does not open it.
    if (_events || signal != QMetaMethod::fromSignal(&OfflinePeerTransport::eventReceived))
        return;
    _events = new PlatformEventChannel(methodChannelName(_kind) + QStringLiteral("/events"), this);
    connect(_events, &PlatformEventChannel::received, this,
            &PlatformOfflinePeerTransport::handleChannelItem);
    // Both signals are connected before listen(), so an item or error that arrives at once is not
    // lost.
    connect(_events, &PlatformEventChannel::failed, this, &OfflinePeerTransport::eventFailed);
    _events->listen();
}

void PlatformOfflinePeerTransport::handleChannelItem(const ChannelValue &item)
{
    if (!item.isMap())
        return;
    // A map the parser gives no event for is dropped quietly, while one it rejects with an
    // exception becomes an eventFailed text, which keeps the exception from leaving a slot and
    // lets later items through.
    try {
        if (auto event = offlinePeerEventFromJson(nearby::stringObjectMap(item), _kind))
            Q_EMIT eventReceived(*event);
    } catch (const std::exception &error) {
        Q_EMIT eventFailed(errorText(error));
    }
}

} // namespace vantrel
