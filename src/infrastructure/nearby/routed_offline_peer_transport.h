// A nearby transport in front of a fixed list of candidate providers: it uses
// the first one that is available and accepts advertising (or discovery),
// forwards that provider's events, falls back to the next candidate when a
// provider fails, replays the last advertising request on a replacement and
// keeps each provider's last failure for diagnostics.
#pragma once

#include "infrastructure/nearby/offline_peer_provider_diagnostic.h"
#include "infrastructure/nearby/offline_peer_transport.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace vantrel {

class RoutedOfflinePeerTransport : public OfflinePeerTransport
{
    Q_OBJECT
public:
    // The candidates are tried in list order; a candidate without a parent is
    // adopted by the router.
    explicit RoutedOfflinePeerTransport(QList<OfflinePeerTransport *> candidates = platformCandidates(),
                                        QObject *parent = nullptr);
    ~RoutedOfflinePeerTransport() override;

    // The providers this build has. The desktop builds have no native nearby
    // provider, so the list is empty and the router never has one.
    static QList<OfflinePeerTransport *> platformCandidates();

    OfflinePeerTransportKind kind() const override;
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<void> startAdvertising(QString serviceId, QString localName,
                                       ChannelValue metadata) override;
    QCoro::Task<void> startDiscovery(QString serviceId, ChannelValue metadata) override;
    QCoro::Task<void> requestConnection(QString endpointId, ChannelValue metadata) override;
    QCoro::Task<void> acceptConnection(QString endpointId, bool accepted) override;
    QCoro::Task<QString> sendBytes(QString endpointId, QByteArray bytes) override;
    // Forgets the active provider and the advertising request; the provider
    // itself is not stopped.
    QCoro::Task<void> stop() override;

    QCoro::Task<QList<OfflinePeerProviderDiagnostic>> diagnostics();
    OfflinePeerTransport *activeProvider() const { return _active; }

private:
    struct AdvertisingRequest
    {
        QString serviceId;
        QString localName;
        ChannelValue metadata;
    };
    struct Availability
    {
        bool available = false;
        OfflinePeerProviderDiagnosticState state = OfflinePeerProviderDiagnosticState::unavailable;
        std::optional<QString> message;
        std::optional<QString> reasonCode;
        ChannelValue details = ChannelValue::emptyMap();
    };
    using Failures = QHash<OfflinePeerTransportKind, QString>;

    QCoro::Task<Availability> candidateAvailability(OfflinePeerTransport *provider);
    void activate(OfflinePeerTransport *provider);
    QCoro::Task<void> deactivate(OfflinePeerTransport *provider);
    QCoro::Task<void> recordFailure(Failures &failures, OfflinePeerTransport *provider, QString text);
    OfflinePeerTransport *requireActive() const;

    QList<QPointer<OfflinePeerTransport>> _candidates;
    QPointer<OfflinePeerTransport> _active;
    QMetaObject::Connection _subscription;
    Failures _advertisingFailures;
    Failures _discoveryFailures;
    std::optional<AdvertisingRequest> _advertisingRequest;
};

} // namespace vantrel
