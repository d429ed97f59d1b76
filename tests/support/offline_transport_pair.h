// Two in-memory nearby transports that see each other: advertising and
// discovery report the other end as found, a connection request asks both
// ends to accept, accepted ends are connected, and byte payloads reach the
// other end in order on later turns of the event loop. Tests can lose
// payloads, rewrite them, fail sends, drop the connection or lose the peer.
#pragma once

#include "infrastructure/nearby/offline_peer_transport.h"

#include <QByteArrayList>
#include <QPointer>

#include <functional>
#include <optional>

namespace vantrel::test {

class OfflineTransportPair;

class FakeOfflinePeerTransport : public OfflinePeerTransport
{
    Q_OBJECT
public:
    FakeOfflinePeerTransport(OfflineTransportPair *pair, QString endpointId);

    // The id under which the other end knows this one.
    const QString &endpointId() const { return _endpointId; }

    OfflinePeerTransportKind kind() const override { return OfflinePeerTransportKind::googleNearby; }
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<void> startAdvertising(QString serviceId, QString localName, ChannelValue metadata) override;
    QCoro::Task<void> startDiscovery(QString serviceId, ChannelValue metadata) override;
    QCoro::Task<void> requestConnection(QString endpointId, ChannelValue metadata) override;
    QCoro::Task<void> acceptConnection(QString endpointId, bool accepted) override;
    QCoro::Task<QString> sendBytes(QString endpointId, QByteArray bytes) override;
    QCoro::Task<void> stop() override;

    // Knobs and records for tests.
    bool available = true;
    std::optional<QString> failSendsWith;
    std::optional<QString> failAdvertisingWith;
    // Returns true for a payload that is lost on the way.
    std::function<bool(const QByteArray &)> dropOutgoing;
    // Changes a payload on the way (after it was recorded as sent).
    std::function<QByteArray(const QByteArray &)> rewriteOutgoing;
    QByteArrayList sent;
    QStringList calls;
    QString localName;
    ChannelValue advertisedMetadata;
    bool advertising = false;
    bool discovering = false;
    int connectionRequests = 0;

    // Emits an event to this end's listeners on a later turn.
    void post(const OfflinePeerEvent &event);

private:
    friend class OfflineTransportPair;
    OfflineTransportPair *_pair;
    QString _endpointId;
    bool _found = false;
    bool _accepted = false;
    int _payloads = 0;
};

class OfflineTransportPair
{
public:
    OfflineTransportPair(QString firstEndpointId = QStringLiteral("endpoint-a"),
                         QString secondEndpointId = QStringLiteral("endpoint-b"));
    ~OfflineTransportPair();
    OfflineTransportPair(const OfflineTransportPair &) = delete;
    OfflineTransportPair &operator=(const OfflineTransportPair &) = delete;

    // The ends; hand them to a router, which adopts them.
    FakeOfflinePeerTransport *first() const { return _first; }
    FakeOfflinePeerTransport *second() const { return _second; }
    FakeOfflinePeerTransport *other(const FakeOfflinePeerTransport *end) const;

    bool isConnected() const { return _connected; }
    // Both ends see the connection end ("disconnected").
    void disconnect();
    // Both ends lose sight of each other ("peer_lost").
    void losePeer();
    // Both ends report each other as found again when they still scan.
    void rediscover();

private:
    friend class FakeOfflinePeerTransport;
    void reportFoundIfVisible();
    void connectionAccepted();

    QPointer<FakeOfflinePeerTransport> _first;
    QPointer<FakeOfflinePeerTransport> _second;
    bool _pending = false;
    bool _connected = false;
};

} // namespace vantrel::test
