// Makes this running copy visible to the other copies on the local network and
// hears theirs, over two channels side by side: mDNS on 224.0.0.251:5353 (the
// messages of MdnsCodec) and a JSON announcement broadcast to
// 255.255.255.255:45124. Every announcement of another copy becomes a
// RemoteDevice on `devices`; the service never removes a device itself (each
// is marked expiresWhenStale and refreshed by the 3-second announcements).
//
// Announcements are unauthenticated hints: the keys they carry are never
// proof of identity.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "domain/face_to_face/face_to_face_group_advertisement.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QTimer;
class QUdpSocket;

namespace vantrel {

// One IPv4 address of a network interface, as the address choice sees it.
struct NetworkInterfaceAddress
{
    QString interfaceName;
    QHostAddress address;
};

class MdnsDiscoveryService : public QObject
{
    Q_OBJECT

public:
    // Where the two channels live; tests move them to free ports.
    struct Channels
    {
        QHostAddress multicastGroup{QStringLiteral("224.0.0.251")};
        quint16 mdnsPort = 5353;
        QHostAddress broadcastAddress{QHostAddress::Broadcast};
        quint16 broadcastPort = 45124;
    };
    using Clock = std::function<QDateTime()>;

    static constexpr int queryPeriodMs = 6000;
    static constexpr int announcementPeriodMs = 3000;

    MdnsDiscoveryService(DeviceIdentity identity, int port, QObject *parent = nullptr);
    MdnsDiscoveryService(DeviceIdentity identity, int port, Channels channels, Clock clock,
                         QObject *parent = nullptr);
    ~MdnsDiscoveryService() override;

    // Binds the sockets and starts querying and announcing. Without a host
    // address the preferred local IPv4 address is used. Throws when the mDNS
    // socket cannot be bound or join the group; a busy broadcast port only
    // leaves mDNS alone.
    QCoro::Task<void> start(std::optional<QHostAddress> hostAddress = std::nullopt);
    // Sends a query and an announcement at once.
    void refresh();
    void updateIdentity(DeviceIdentity identity);
    void updateHostAddress(QHostAddress address);
    void
    updateFaceToFaceGroupAdvertisement(std::optional<FaceToFaceGroupAdvertisement> advertisement);
    QCoro::Task<void> stop();

    bool isBroadcastAvailable() const { return _broadcastSocket != nullptr; }
    // The stored advertisement while it has not expired.
    std::optional<FaceToFaceGroupAdvertisement> currentFaceToFaceGroupAdvertisement() const;

    // The local IPv4 address every announcement, offer and link names.
    static QCoro::Task<QHostAddress> preferredIpv4Address();
    static QHostAddress preferredIpv4Address(const QList<NetworkInterfaceAddress> &addresses);
    // The system's interfaces with their IPv4 addresses, loopback and
    // link-local addresses left out.
    static QList<NetworkInterfaceAddress> systemInterfaceAddresses();

    // The broadcast announcement and its reader (nothing for anything foreign
    // or malformed, and for ports outside 1..65535).
    static QByteArray
    encodeBroadcastAnnouncement(const DeviceIdentity &identity, int port,
                                const std::optional<QString> &instanceId,
                                const std::optional<FaceToFaceGroupAdvertisement> &advertisement);
    static std::optional<RemoteDevice> decodeBroadcastAnnouncement(const QByteArray &datagram,
                                                                   const QHostAddress &source,
                                                                   const QDateTime &now);
    // An announcement of this identity counts as our own only when it also
    // carries this run's instance id; another running copy of the same
    // identity is a device like any other.
    static bool isOwnAnnouncement(const RemoteDevice &device, const DeviceIdentity &identity);
    // The address a datagram really came from wins over the A record, except
    // for loopback, link-local and multicast sources.
    static RemoteDevice deviceWithObservedHost(RemoteDevice device, const QHostAddress &source);

Q_SIGNALS:
    void devices(const vantrel::RemoteDevice &device);

private:
    void bindMdnsSocket();
    void tryBindBroadcastSocket();
    void send(const QByteArray &bytes);
    void sendQuery();
    void sendAnnouncement();
    void sendBroadcastAnnouncement();
    void handleMdnsDatagrams();
    void handleBroadcastDatagrams();
    std::optional<QString> effectiveInstanceId() const;

    DeviceIdentity _identity;
    int _port;
    Channels _channels;
    Clock _clock;
    std::optional<FaceToFaceGroupAdvertisement> _advertisement;
    std::optional<QHostAddress> _hostAddress;
    QUdpSocket *_mdnsSocket = nullptr;
    QUdpSocket *_broadcastSocket = nullptr;
    QTimer *_queryTimer = nullptr;
    QTimer *_announcementTimer = nullptr;
    bool _stopped = false;
};

} // namespace vantrel
