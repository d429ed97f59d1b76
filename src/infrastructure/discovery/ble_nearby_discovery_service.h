// Swaps connection details with nearby devices over Bluetooth Low Energy when
// they do not find each other on the LAN. It advertises this device's
// connection offer (or, during a face-to-face session, its invitation) and
// reads what nearby devices advertise. A heard text counts only once the
// device it names answers an identity request at the offered endpoint; the one
// exception is an invitation carrying a temporary hotspot, whose device is
// emitted unreached with the source "bluetooth-hotspot" so that the user can
// join the hotspot first.
//
// Without a native side (every desktop build) each channel call fails as a
// missing plug-in, which ends that operation quietly: nothing is advertised or
// heard.
#pragma once

#include "domain/connection/connection_offer.h"
#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "domain/face_to_face/face_to_face_group_invite_payload.h"
#include "infrastructure/discovery/nearby_connection_exchange.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class BleNearbyDiscoveryService : public QObject
{
    Q_OBJECT

public:
    // The identity answer of the device at `endpoint`; throws when it cannot
    // be reached. The application controller passes TransferClient's.
    using FetchIdentity = std::function<QCoro::Task<RemoteDevice>(
        QString endpoint, DeviceIdentity sender, std::optional<QString> senderEndpoint,
        QString senderInstanceId)>;
    using Clock = std::function<QDateTime()>;

    BleNearbyDiscoveryService(NearbyConnectionExchange &exchange, DeviceIdentity identity,
                              QString instanceId, std::optional<QString> localEndpoint,
                              FetchIdentity fetchIdentity, QObject *parent = nullptr);
    BleNearbyDiscoveryService(NearbyConnectionExchange &exchange, DeviceIdentity identity,
                              QString instanceId, std::optional<QString> localEndpoint,
                              FetchIdentity fetchIdentity, Clock clock, QObject *parent = nullptr);

    QCoro::Task<void> start();
    QCoro::Task<void> refresh();
    QCoro::Task<void> updateIdentity(DeviceIdentity identity, std::optional<QString> localEndpoint);
    QCoro::Task<void> updateFaceToFaceGroupInvitePayload(std::optional<QString> payload);
    QCoro::Task<void> stop();

    // The invitation while one is set, else this device's connection offer.
    QString advertisingPayload() const;
    // Handles one heard text; finishes once its device is emitted or dropped.
    QCoro::Task<void> handlePayload(QString payload);

Q_SIGNALS:
    void devices(const vantrel::RemoteDevice &device);

private:
    QString localOfferPayload() const;
    bool isOwnOffer(const ConnectionOffer &offer) const;
    QCoro::Task<std::optional<RemoteDevice>> fetchReachableDevice(QString endpoint);
    static RemoteDevice deviceWithInvite(const RemoteDevice &device,
                                         const std::optional<FaceToFaceGroupInvitePayload> &invite,
                                         const QString &source);
    template<typename Step> QCoro::Task<void> quietly(Step step);

    NearbyConnectionExchange &_exchange;
    DeviceIdentity _identity;
    QString _instanceId;
    std::optional<QString> _localEndpoint;
    FetchIdentity _fetchIdentity;
    Clock _clock;
    std::optional<QString> _faceToFaceInvitePayload;
    QMetaObject::Connection _subscription;
    bool _started = false;
};

} // namespace vantrel
