// Two offline peer links over the in-memory transport pair, each with its own
// identity and receive folder, recording everything they publish.
#pragma once

#include "application/offline_link/offline_peer_link_controller.h"
#include "support/await.h"
#include "support/offline_transport_pair.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vantrel::test {

struct LinkSide
{
    DeviceIdentity identity;
    QString receiveFolder;
    std::unique_ptr<OfflinePeerLinkController> link;
    QList<RemoteDevice> devices;
    QList<OfflinePeerLostDevice> lost;
    QList<IncomingMessage> messages;
    QList<FileTransferTask> transfers;
    QStringList warnings;
    QList<OfflinePeerLanEndpointCandidate> candidates;

    void attach(FakeOfflinePeerTransport *end)
    {
        link = std::make_unique<OfflinePeerLinkController>(QList<OfflinePeerTransport *>{end});
        link->setReceiveFolder(receiveFolder);
        // Answers come within milliseconds; the waits only bound a test that
        // goes wrong, and stay clear of a loaded machine.
        link->setWaitTimes(std::chrono::seconds(10), std::chrono::seconds(20));
        QObject::connect(link.get(), &OfflinePeerLinkController::devices,
                         [this](const RemoteDevice &device) { devices.append(device); });
        QObject::connect(link.get(), &OfflinePeerLinkController::lostDevices,
                         [this](const OfflinePeerLostDevice &device) { lost.append(device); });
        QObject::connect(link.get(), &OfflinePeerLinkController::messages,
                         [this](const IncomingMessage &message) { messages.append(message); });
        QObject::connect(link.get(), &OfflinePeerLinkController::transfers,
                         [this](const FileTransferTask &task) { transfers.append(task); });
        QObject::connect(link.get(), &OfflinePeerLinkController::warnings,
                         [this](const QString &warning) { warnings.append(warning); });
        QObject::connect(link.get(), &OfflinePeerLinkController::lanEndpointCandidates,
                         [this](const OfflinePeerLanEndpointCandidate &candidate) {
                             candidates.append(candidate);
                         });
    }

    // The last device this side learnt with the given id.
    std::optional<RemoteDevice> device(const QString &id) const
    {
        for (auto it = devices.crbegin(); it != devices.crend(); ++it) {
            if (it->id == id)
                return *it;
        }
        return std::nullopt;
    }

    QList<FileTransferStatus> statuses(const QString &taskId) const
    {
        QList<FileTransferStatus> result;
        for (const auto &task : transfers) {
            if (task.id == taskId)
                result.append(task.status);
        }
        return result;
    }

    std::optional<FileTransferTask> lastTask(const QString &taskId) const
    {
        for (auto it = transfers.crbegin(); it != transfers.crend(); ++it) {
            if (it->id == taskId)
                return *it;
        }
        return std::nullopt;
    }
};

DeviceIdentity makeIdentity(const QString &name);

class OfflineLinkTest : public ::testing::Test
{
protected:
    QTemporaryDir folders;
    std::unique_ptr<OfflineTransportPair> pair;
    LinkSide alice;
    LinkSide bob;

    void SetUp() override;
    // A new pair with new links for both sides, keeping identities and folders.
    void reconnect();
    void connectBoth();
    // Alice's view of Bob, as the application would address him.
    RemoteDevice bobAsSeenByAlice() const;
    QString writeSource(const QString &name, qint64 size);
};

} // namespace vantrel::test
