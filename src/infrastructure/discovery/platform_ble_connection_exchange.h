// The BLE radio of the native plug-in, over the method channel
// "vantrel/ble_exchange" and the event channel "vantrel/ble_exchange/events".
// Without a registered native side every call fails with MissingPluginError.
#pragma once

#include "infrastructure/discovery/nearby_connection_exchange.h"
#include "platform/channels/platform_channel.h"

#include <QPointer>

namespace vantrel {

class PlatformEventChannel;

class PlatformBleConnectionExchange : public NearbyConnectionExchange
{
    Q_OBJECT

public:
    static constexpr char16_t methodChannelName[] = u"vantrel/ble_exchange";
    static constexpr char16_t eventChannelName[] = u"vantrel/ble_exchange/events";

    explicit PlatformBleConnectionExchange(QObject *parent = nullptr);

    void listenForPayloads() override;
    void cancelPayloads() override;
    // Results of the calls are not used.
    QCoro::Task<void> startAdvertising(QString payload) override;
    QCoro::Task<void> startScanning() override;
    QCoro::Task<void> stop() override;

private:
    PlatformChannel _channel;
    PlatformEventChannel *_events = nullptr;
};

} // namespace vantrel
