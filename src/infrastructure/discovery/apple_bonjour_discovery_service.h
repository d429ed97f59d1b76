// The system service-discovery facility as a second LAN discovery service.
// This desktop build has none that the application uses (its own mDNS service
// does the work), so this one announces nothing, finds nothing and never warns;
// it exists so that the controller drives every discovery service alike.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "domain/face_to_face/face_to_face_group_advertisement.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class AppleBonjourDiscoveryService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QCoro::Task<void> start();
    QCoro::Task<void> refresh();
    QCoro::Task<void> updateIdentity(DeviceIdentity identity);
    QCoro::Task<void>
    updateFaceToFaceGroupAdvertisement(std::optional<FaceToFaceGroupAdvertisement> advertisement);
    QCoro::Task<void> stop();

Q_SIGNALS:
    void devices(const vantrel::RemoteDevice &device);
    void warnings(const QString &warning);
};

} // namespace vantrel
