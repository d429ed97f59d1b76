// The controller operations the dashboard's links and connections call, behind
// one seam so that tests can record them; the application's implementation
// forwards to TransferAppController.
#pragma once

#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class TransferAppController;

class LinkOperations
{
public:
    virtual ~LinkOperations() = default;

    // Connection invites.
    virtual bool canCreateRemoteRoom() const = 0;
    virtual QCoro::Task<QString> createRemoteConnectionPayload() = 0;
    virtual std::optional<QString> localConnectionPayload() const = 0;
    // Manual connection: the device that answered.
    virtual QCoro::Task<RemoteDevice> connectManually(QString text) = 0;
    // Browser links.
    virtual bool localWebEndpointReachableFromPeers() const = 0;
    virtual QCoro::Task<QString> createWebUploadLink() = 0;
    virtual QCoro::Task<QString> createWebDownloadLink(QString file, QString password) = 0;
    virtual QCoro::Task<QString>
    createWebDownloadArchiveLink(QStringList files, QString archiveName, QString password) = 0;
    virtual QList<TrustedDevice> trustedDevices() const = 0;
};

// The application controller's operations; a controller that is gone fails
// every call with a StateError and answers none or false.
std::shared_ptr<LinkOperations> controllerLinkOperations(TransferAppController *controller);

} // namespace vantrel
