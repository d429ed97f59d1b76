// Finds Guandan tables and players over a nearby non-IP transport: it
// advertises under the Guandan service id, connects to every device it finds,
// greets each with a hello (identity, participant and, on the host, the table
// advert) and publishes every hello as a peer. It also reads encrypted event
// frames. Where the transport is unavailable (the desktop), start answers
// false and the link stays idle. It never raises to its caller; malformed
// frames are dropped with one diagnostic line.
#pragma once

#include "application/guandan/guandan_offline_peer.h"
#include "domain/core/device_identity.h"
#include "domain/guandan/guandan_game_event.h"
#include "domain/guandan/guandan_participant.h"
#include "infrastructure/nearby/routed_offline_peer_transport.h"
#include "platform/json_fwd.h"

#include <QObject>
#include <functional>

namespace vantrel {

class GuandanOfflineEventLink;

// The subscriptions a session made with bindSession.
class GuandanOfflineSessionBinding
{
public:
    // Ends every subscription of the binding, in order.
    void cancel();

private:
    friend class GuandanOfflineEventLink;
    QList<QMetaObject::Connection> _subscriptions;
};

class GuandanOfflineEventLink : public QObject
{
    Q_OBJECT
public:
    static constexpr char serviceId[] = "com.quorlin.vantrel.guandan_v1";
    static constexpr char helloFrameType[] = "vantrel_guandan_v1_hello";
    static constexpr char eventFrameType[] = "vantrel_guandan_v1_event";

    // The router's candidates; the desktop builds have none.
    explicit GuandanOfflineEventLink(
        QList<OfflinePeerTransport *> candidates = RoutedOfflinePeerTransport::platformCandidates(),
        QObject *parent = nullptr);
    ~GuandanOfflineEventLink() override;

    // True when the link runs afterwards. On a running link it only greets
    // the connected endpoints again with the new hello.
    QCoro::Task<bool> start(DeviceIdentity identity, GuandanParticipant participant,
                            std::optional<GuandanOfflineRoom> room = std::nullopt);
    // Stops the transport and closes the streams; a stopped link stays stopped.
    QCoro::Task<void> stop();
    GuandanOfflineSessionBinding
    bindSession(std::function<void(const GuandanOfflinePeer &)> onPeer);

    bool isRunning() const { return _running; }
    // This device and its participant, as the hello carries them; empty
    // before start was given them.
    Json helloMetadata() const;
    const QStringList &connectedEndpoints() const { return _connected; }
    std::optional<GuandanOfflinePeer> peer(const QString &endpointId) const;

Q_SIGNALS:
    void events(const vantrel::GuandanEventPtr &event);
    void peers(const vantrel::GuandanOfflinePeer &peer);
    void lostPeers(const QString &endpointId);

private:
    void handleTransportEvent(const OfflinePeerEvent &event);
    QCoro::Task<void> sendHello(QString endpointId);
    void handleBytes(const QString &endpointId, const QByteArray &bytes);
    void handleEventFrame(const QString &endpointId, const Json &frame);
    void forget(const QString &endpointId);
    void remember(const GuandanOfflinePeer &peer);

    RoutedOfflinePeerTransport *_transport;
    bool _running = false;
    bool _closed = false;
    std::optional<DeviceIdentity> _identity;
    std::optional<GuandanParticipant> _participant;
    std::optional<GuandanOfflineRoom> _room;
    QMetaObject::Connection _subscription;
    QStringList _connected;
    QList<GuandanOfflinePeer> _peers;
};

// Reads a hello's sender block into a peer; nothing without a block. Throws
// FormatError for a present key of the wrong JSON type or a malformed advert.
std::optional<GuandanOfflinePeer> readGuandanOfflinePeer(const QString &endpointId,
                                                         const Json *sender);

} // namespace vantrel
