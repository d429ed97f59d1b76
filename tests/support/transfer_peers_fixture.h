// Two devices over loopback for file-transfer tests: a receiving service (an
// HTTP server whose router holds the transfer routes of a TransferReceiver,
// installed as the local service installs them) and the sending side's
// identity and view of that receiver.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "infrastructure/http/http_router.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/transfer/transfer_receiver.h"
#include "infrastructure/peer/workspace/web_upload_links.h"
#include "support/fake_clock.h"

#include <QDateTime>

#include <QList>
#include <memory>

namespace vantrel::test {

class TransferReceiverService
{
public:
    TransferReceiverService(DeviceIdentity identity, TransferReceiveSettings settings)
        : _identity(std::move(identity))
    {
        receiver = std::make_unique<TransferReceiver>(
            TransferReceiver::Services{
                [this] { return _identity; },
                {},
                [this](const FileTransferTask &task, const ReceivedFileType &) {
                    savedImages.append(task.localPath.value_or(QString()));
                },
                &webUploads,
                clock},
            std::move(settings));
        receiver->install(_router);
        QObject::connect(receiver.get(), &TransferReceiver::transferUpdated,
                         [this](const FileTransferTask &task) { updates.append(task); });
        QObject::connect(receiver.get(), &TransferReceiver::incomingMessage,
                         [this](const IncomingMessage &message) { messages.append(message); });
        _server = std::make_unique<HttpServer>(
            [this](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
                return _router.handle(std::move(request), std::move(reply));
            });
        _server->listen();
    }

    quint16 port() const { return _server->port(); }
    const DeviceIdentity &identity() const { return _identity; }

    // How a sender sees this service.
    RemoteDevice device() const
    {
        RemoteDevice device;
        device.id = _identity.id;
        device.name = _identity.name;
        device.host = QStringLiteral("127.0.0.1");
        device.port = port();
        device.publicKey = _identity.publicKey;
        device.version = 2;
        return device;
    }

    std::optional<FileTransferTask> lastUpdate(FileTransferStatus status) const
    {
        for (auto it = updates.crbegin(); it != updates.crend(); ++it) {
            if (it->status == status)
                return *it;
        }
        return std::nullopt;
    }

    // The receiver's clock, which the test moves.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime::currentDateTimeUtc());
    // The browser upload links offers are checked against, on a clock the
    // test moves.
    QDateTime now = QDateTime::currentDateTime();
    WebUploadLinks webUploads{[this] { return now; }};
    std::unique_ptr<TransferReceiver> receiver;
    QList<FileTransferTask> updates;
    QList<IncomingMessage> messages;
    QStringList savedImages;

private:
    DeviceIdentity _identity;
    HttpRouter _router;
    std::unique_ptr<HttpServer> _server;
};

} // namespace vantrel::test
