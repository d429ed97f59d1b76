// One send from the dashboard to a real peer controller over this machine's
// address: a folder goes out through the composer's action, the receiver asks
// for its PIN, the prompt takes it, and every file arrives whole.
#include "application/transfer_app_controller/controller_fixture.h"
#include "platform/text_format.h"
#include "presentation/dashboard/composer/composer_actions.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

class FolderPicker : public FilePicker
{
public:
    QString folder;
    QCoro::Task<QStringList> pickFiles(QWidget *) override { co_return QStringList(); }
    QCoro::Task<QStringList> pickImages(QWidget *) override { co_return QStringList(); }
    QCoro::Task<QStringList> pickVideos(QWidget *) override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *) override
    {
        const QString answer = folder;
        co_return answer;
    }
};

QString receivedFile(const QString &folder, const QString &name)
{
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

TEST(ComposerEndToEnd, AFolderFromTheDashboardAsksForThePinAndArrives)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    ControllerSide senderSide, receiverSide;
    AppSettings settings = receiverSide.quietSettings();
    settings.batchReceivePolicy = BatchReceivePolicy::acceptAll;
    settings.requirePinForUntrustedDevices = true;
    settings.receivePinSalt = QString(32, u'7');
    settings.receivePinHash = pinDigest(u"4821"_s, settings.receivePinSalt);
    receiverSide.writeSettings(settings);
    TransferAppController &receiver = receiverSide.started();
    TransferAppController &sender = senderSide.started();

    RemoteDevice peer;
    peer.id = receiver.identity()->id;
    peer.name = u"Receiver"_s;
    peer.platform = u"linux"_s;
    peer.host = address;
    peer.port = *receiver.localPort();
    peer.publicKey = receiver.identity()->publicKey;
    peer.version = 2;
    TransferAppControllerProbe::rememberDevice(sender, peer);

    TransferDashboard dashboard(&sender, {});
    dashboard.resize(1100, 760);
    dashboard.show();
    auto picker = std::make_shared<FolderPicker>();
    auto *actions =
        new ComposerActions(&dashboard, {controllerComposerSeam(&sender), picker, nullptr, {}, {}});
    TransferDashboard::EntryPoints points;
    actions->bind(points);
    dashboard.setEntryPoints(std::move(points));
    ASSERT_TRUE(waitUntil([&] { return !dashboard.snapshot().devices.isEmpty(); }));
    dashboard.selectDevice(dashboard.snapshot().devices.first());

    QTemporaryDir source;
    picker->folder = source.filePath(u"Trip"_s);
    QDir().mkpath(picker->folder + u"/day2"_s);
    writeFile(picker->folder + u"/a.txt"_s, "first file");
    writeFile(picker->folder + u"/day2/b.txt"_s, QByteArray(300000, 'b'));

    // Each file asks on its own; every prompt gets the PIN typed with spaces.
    bool done = false;
    int prompts = 0;
    auto body = [&]() -> QCoro::Task<void> {
        auto sending = actions->sendFolder();
        co_await std::move(sending);
        done = true;
    };
    auto running = body();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (ReceivePinDialog *prompt : dashboard.findChildren<ReceivePinDialog *>()) {
                if (!prompt->isVisible() || prompt->answer())
                    continue;
                EXPECT_FALSE(prompt->errorLine()->isVisible());
                prompt->field()->setText(u" 4821 "_s);
                prompt->sendButton()->click();
                ++prompts;
            }
            return done;
        },
        std::chrono::seconds(60)));
    EXPECT_GE(prompts, 1);

    EXPECT_FALSE(dashboard.state().isSendingFiles);
    EXPECT_FALSE(dashboard.state().fileError.has_value());
    ASSERT_TRUE(waitUntil([&] {
        const QList<FileTransferTask> incoming = receiver.transfers();
        return incoming.size() == 2 &&
               std::all_of(incoming.begin(), incoming.end(), [](const FileTransferTask &task) {
                   return task.status == FileTransferStatus::completed;
               });
    }));
    const QString received = receiverSide.path(u"received"_s);
    EXPECT_EQ(readFile(receivedFile(received, u"a.txt"_s)), "first file");
    EXPECT_EQ(readFile(receivedFile(received + u"/Trip/day2"_s, u"b.txt"_s)),
              QByteArray(300000, 'b'));
}

} // namespace
