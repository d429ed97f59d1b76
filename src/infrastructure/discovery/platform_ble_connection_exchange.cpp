/*
 * Passes each call on to the native side by method name and waits for it to finish, so a failure
 * there reaches whoever awaits the task. Heard texts come the other way, from the event channel to
 * the payloads signal.
 */
#include "infrastructure/discovery/platform_ble_connection_exchange.h"

#include "platform/channels/platform_event_channel.h"

using namespace Qt::StringLiterals;

namespace vantrel {

PlatformBleConnectionExchange::PlatformBleConnectionExchange(QObject *parent)
    : NearbyConnectionExchange(parent), _channel(QString::fromUtf16(methodChannelName))
{
}

void PlatformBleConnectionExchange::listenForPayloads()
{
    // The channel is created and connected on first use only. Connecting again on later calls
    // would deliver each text twice.
    if (!_events) {
        _events = new PlatformEventChannel(QString::fromUtf16(eventChannelName), this);
        // Only texts are payloads; other events and stream errors are dropped.
        connect(_events, &PlatformEventChannel::received, this, [this](const ChannelValue &value) {
            if (value.isText())
                Q_EMIT payloads(value.toText());
        });
    }
    _events->listen();
}

void PlatformBleConnectionExchange::cancelPayloads()
{
    // Cancelling before any listen does nothing. The channel object is kept, so a later
    // listenForPayloads() reuses it with its connection.
    if (_events)
        _events->cancel();
}

QCoro::Task<void> PlatformBleConnectionExchange::startAdvertising(QString payload)
{
    // Built before the co_await: g++ 12 cannot keep a braced list alive across it.
    ChannelValue arguments = ChannelValue::emptyMap().with(u"payload"_s, payload);
    co_await _channel.invokeMethod(u"startAdvertising"_s, std::move(arguments));
}

QCoro::Task<void> PlatformBleConnectionExchange::startScanning()
{
    co_await _channel.invokeMethod(u"startScanning"_s, ChannelValue());
}

QCoro::Task<void> PlatformBleConnectionExchange::stop()
{
    co_await _channel.invokeMethod(u"stop"_s, ChannelValue());
}

} // namespace vantrel
