// A nearby transport whose provider is native code behind the channels
// "vantrel/offline_peer/<transport name>" and its "/events" channel. Without
// a native side (the desktop builds) every call fails with MissingPluginError.
#pragma once

#include "infrastructure/nearby/offline_peer_transport.h"
#include "infrastructure/nearby/platform_offline_peer_availability.h"
#include "platform/channels/platform_channel.h"

namespace vantrel {

class PlatformEventChannel;

class PlatformOfflinePeerTransport : public OfflinePeerTransport
{
    Q_OBJECT
public:
    explicit PlatformOfflinePeerTransport(OfflinePeerTransportKind kind, QObject *parent = nullptr);
    ~PlatformOfflinePeerTransport() override;

    static QString methodChannelName(OfflinePeerTransportKind kind);

    OfflinePeerTransportKind kind() const override { return _kind; }
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<void> startAdvertising(QString serviceId, QString localName,
                                       ChannelValue metadata) override;
    QCoro::Task<void> startDiscovery(QString serviceId, ChannelValue metadata) override;
    QCoro::Task<void> requestConnection(QString endpointId, ChannelValue metadata) override;
    QCoro::Task<void> acceptConnection(QString endpointId, bool accepted) override;
    QCoro::Task<QString> sendBytes(QString endpointId, QByteArray bytes) override;
    QCoro::Task<void> stop() override;

    // The provider's own account of its availability; falls back to
    // isAvailable when the provider has no such method or answers null.
    QCoro::Task<PlatformOfflinePeerAvailability> availabilityDiagnostic();
    // Sends a file as a native payload; gives the provider's payload id.
    QCoro::Task<QString> sendFile(QString endpointId, QString path);

protected:
    // The event channel is listened to once somebody listens to the events.
    void connectNotify(const QMetaMethod &signal) override;

private:
    void handleChannelItem(const ChannelValue &item);

    OfflinePeerTransportKind _kind;
    PlatformChannel _channel;
    PlatformEventChannel *_events = nullptr;
};

} // namespace vantrel
