// libFuzzer harness for the offline peer link's frame decoder and frame
// handlers: a connected nearby peer sends the lines of the input, one
// payload per line, to a started OfflinePeerLinkController (hello, messages,
// file offers, chunks, completion, pause, resume, cancel and status frames).
// Any payloads must be handled or dropped: no crash, no hang, no unbounded
// memory, no undefined behaviour, and received files stay in the receive
// folder.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "application/offline_link/offline_peer_link_controller.h"
#include "fuzz_support.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace vantrel;

namespace {

const QString peerEndpoint = QStringLiteral("peer-1");

// A provider whose only peer is the fuzzer: everything sent is dropped.
class FuzzTransport : public OfflinePeerTransport
{
public:
    OfflinePeerTransportKind kind() const override
    {
        return OfflinePeerTransportKind::googleNearby;
    }
    QCoro::Task<bool> isAvailable() override { co_return true; }
    QCoro::Task<void> startAdvertising(QString, QString, ChannelValue) override { co_return; }
    QCoro::Task<void> startDiscovery(QString, ChannelValue) override { co_return; }
    QCoro::Task<void> requestConnection(QString, ChannelValue) override { co_return; }
    QCoro::Task<void> acceptConnection(QString, bool) override { co_return; }
    QCoro::Task<QString> sendBytes(QString, QByteArray) override
    {
        co_return QStringLiteral("payload-") + QString::number(++_sent);
    }
    QCoro::Task<void> stop() override { co_return; }

    void deliver(const OfflinePeerEvent &event) { Q_EMIT eventReceived(event); }

private:
    int _sent = 0;
};

// Every file the link wrote lies under the receive folder.
void checkContained(const QString &folder)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    const QString root = QDir(folder).canonicalPath() + u'/';
    while (files.hasNext()) {
        const QString path = QFileInfo(files.next()).canonicalFilePath();
        if (!path.isEmpty() && !path.startsWith(root)) {
            std::fprintf(stderr, "fuzz: a received file left the receive folder: %s\n",
                         qPrintable(path));
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    qRegisterMetaType<OfflinePeerEvent>();
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    {
        auto *transport = new FuzzTransport;
        OfflinePeerLinkController link({transport});
        link.setReceiveFolder(folder.path());
        link.setWaitTimes(std::chrono::milliseconds(20), std::chrono::milliseconds(50));
        fuzz::runToEnd(link.start(fuzz::receiverIdentity(), QStringLiteral("192.168.1.30:45123")));
        transport->deliver(
            OfflinePeerConnectionChanged{peerEndpoint, OfflinePeerConnectionState::connected, {}});
        fuzz::settle();
        const QByteArray bytes = fuzz::bytesOf(data, size);
        for (const QByteArray &line : bytes.split('\n')) {
            transport->deliver(OfflinePeerBytesReceived{peerEndpoint, line});
            fuzz::settle();
        }
        transport->deliver(OfflinePeerConnectionChanged{
            peerEndpoint, OfflinePeerConnectionState::disconnected, {}});
        fuzz::settle();
    }
    fuzz::settle();
    checkContained(folder.path());
    return 0;
}
