/*
 * Forwards link operations to the application controller, which it watches through a QPointer and
 * does not own. Queries test the pointer and fall back to a neutral answer, while operations that
 * return a task go through live(), which has no neutral answer to give. Callers can thus keep the
 * object longer than the controller exists.
 */
#include "presentation/dashboard/links/link_operations.h"

#include "application/transfer_app_controller/transfer_app_controller.h"
#include "presentation/dashboard/live_controller.h"

#include <QPointer>

namespace vantrel {

namespace {

class ControllerLinkOperations : public LinkOperations
{
public:
    explicit ControllerLinkOperations(TransferAppController *controller) : _controller(controller)
    {
    }

    bool canCreateRemoteRoom() const override
    {
        return _controller && _controller->canCreateRemoteRoom();
    }
    QCoro::Task<QString> createRemoteConnectionPayload() override
    {
        // Not a coroutine itself, so a missing controller throws at this call and not at the later
        // await. Callers need the call inside their try block too; the other task methods behave
        // alike.
        return live().createRemoteConnectionPayload();
    }
    std::optional<QString> localConnectionPayload() const override
    {
        return _controller ? _controller->localConnectionPayload() : std::nullopt;
    }
    QCoro::Task<RemoteDevice> connectManually(QString text) override
    {
        return live().connectManually(std::move(text));
    }
    bool localWebEndpointReachableFromPeers() const override
    {
        return _controller && _controller->localWebEndpointReachableFromPeers();
    }
    QCoro::Task<QString> createWebUploadLink() override { return live().createWebUploadLink(); }
    QCoro::Task<QString> createWebDownloadLink(QString file, QString password) override
    {
        return live().createWebDownloadLink(std::move(file), std::move(password));
    }
    QCoro::Task<QString> createWebDownloadArchiveLink(QStringList files, QString archiveName,
                                                      QString password) override
    {
        return live().createWebDownloadArchiveLink(std::move(files), std::move(archiveName),
                                                   std::move(password));
    }
    QList<TrustedDevice> trustedDevices() const override
    {
        // With the controller gone nobody counts as trusted.
        return _controller ? _controller->trustedDevices() : QList<TrustedDevice>();
    }

private:
    TransferAppController &live() const { return liveController(_controller); }

    // Clears itself when the controller is destroyed, which the checks above depend on; a plain
    // pointer would dangle.
    QPointer<TransferAppController> _controller;
};

} // namespace

std::shared_ptr<LinkOperations> controllerLinkOperations(TransferAppController *controller)
{
    return std::make_shared<ControllerLinkOperations>(controller);
}

} // namespace vantrel
