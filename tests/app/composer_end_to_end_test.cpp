// One send from the dashboard to a real peer controller over this machine's
// address: a folder goes out through the composer's action, the receiver asks
// for its PIN, the prompt takes it, and every file arrives whole.
#include "application/transfer_app_controller/controller_fixture.h"
#include "platform/plugins/platform_plugin_registry.h"
#include "platform/text_format.h"
#include "plugins/host_plugins.h"
#include "presentation/dashboard/composer/composer_actions.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/round_button.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/chat_message_list.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

class FolderPicker : public FilePicker
{
public:
    QString folder;
    QStringList files;
    QCoro::Task<QStringList> pickFiles(QWidget *) override
    {
        const QStringList answer = files;
        co_return answer;
    }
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

// A sender's dashboard with the composer's actions, and a receiving controller
// that `pin` (when given) guards, known to the sender by this machine's address.
class ComposerEndToEnd : public ::testing::Test
{
protected:
    void start(std::shared_ptr<FilePicker> files, std::optional<QString> pin,
               BatchReceivePolicy policy = BatchReceivePolicy::acceptAll)
    {
        AppSettings settings = receiverSide.quietSettings();
        settings.batchReceivePolicy = policy;
        if (pin) {
            settings.requirePinForUntrustedDevices = true;
            settings.receivePinSalt = QString(32, u'7');
            settings.receivePinHash = pinDigest(*pin, settings.receivePinSalt);
        }
        receiverSide.writeSettings(settings);
        receiver = &receiverSide.started();
        sender = &senderSide.started();

        RemoteDevice peer;
        peer.id = receiver->identity()->id;
        peer.name = u"Receiver"_s;
        peer.platform = u"linux"_s;
        peer.host = address;
        peer.port = *receiver->localPort();
        peer.publicKey = receiver->identity()->publicKey;
        peer.version = 2;
        TransferAppControllerProbe::rememberDevice(*sender, peer);

        dashboard = std::make_unique<TransferDashboard>(sender, TransferDashboard::Config{});
        dashboard->resize(1100, 760);
        dashboard->show();
        actions = new ComposerActions(
            dashboard.get(), {controllerComposerSeam(sender), std::move(files), nullptr, {}, {}});
        TransferDashboard::EntryPoints points;
        actions->bind(points);
        dashboard->setEntryPoints(std::move(points));
        ASSERT_TRUE(waitUntil([&] { return !dashboard->snapshot().devices.isEmpty(); }));
        dashboard->selectDevice(dashboard->snapshot().devices.first());
    }

    // Waits until every transfer the receiver knows of has completed.
    bool receivedAll(qsizetype count)
    {
        return waitUntil([&] {
            const QList<FileTransferTask> incoming = receiver->transfers();
            return incoming.size() == count &&
                   std::all_of(incoming.begin(), incoming.end(), [](const FileTransferTask &task) {
                       return task.status == FileTransferStatus::completed;
                   });
        });
    }

    const QString address = machineAddress();
    ControllerSide senderSide, receiverSide;
    TransferAppController *receiver = nullptr;
    TransferAppController *sender = nullptr;
    std::unique_ptr<TransferDashboard> dashboard;
    ComposerActions *actions = nullptr;
};

TEST_F(ComposerEndToEnd, AFolderFromTheDashboardAsksForThePinAndArrives)
{
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    auto picker = std::make_shared<FolderPicker>();
    start(picker, u"4821"_s);

    QTemporaryDir source;
    picker->folder = source.filePath(u"Trip"_s);
    QDir().mkpath(picker->folder + u"/day2"_s);
    writeFile(picker->folder + u"/a.txt"_s, "first file");
    writeFile(picker->folder + u"/day2/b.txt"_s, QByteArray(300000, 'b'));

    // The composer is free once the files are handed to the controller.
    await(actions->sendFolder());
    EXPECT_FALSE(dashboard->state().isSendingFiles);
    EXPECT_EQ(sender->transfers().size(), 2);

    // Each file asks on its own; every prompt gets the PIN typed with spaces.
    int prompts = 0;
    const auto completed = [&] {
        const QList<FileTransferTask> incoming = receiver->transfers();
        return incoming.size() == 2 &&
               std::all_of(incoming.begin(), incoming.end(), [](const FileTransferTask &task) {
                   return task.status == FileTransferStatus::completed;
               });
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            for (ReceivePinDialog *prompt : dashboard->findChildren<ReceivePinDialog *>()) {
                if (!prompt->isVisible() || prompt->answer())
                    continue;
                EXPECT_FALSE(prompt->errorLine()->isVisible());
                prompt->field()->setText(u" 4821 "_s);
                prompt->sendButton()->click();
                ++prompts;
            }
            return completed();
        },
        std::chrono::seconds(60)));
    EXPECT_GE(prompts, 1);
    EXPECT_FALSE(dashboard->state().fileError.has_value());
    ASSERT_TRUE(receivedAll(2));
    const QString received = receiverSide.path(u"received"_s);
    EXPECT_EQ(readFile(receivedFile(received, u"a.txt"_s)), "first file");
    EXPECT_EQ(readFile(receivedFile(received + u"/Trip/day2"_s, u"b.txt"_s)),
              QByteArray(300000, 'b'));
}

// "+", "Send files": the host's own file dialog opens in the home folder, the
// picked file goes out and the composer is free again for the next one.
TEST_F(ComposerEndToEnd, FilesPickedInTheHostsDialogAreSent)
{
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    PlatformPlugins plugins;
    plugins.fileDialogs = host::createQtFileDialogs();
    PlatformPluginRegistry::instance().install(plugins);
    const auto restore = qScopeGuard([] { PlatformPluginRegistry::instance().install({}); });
    start(FilePicker::platform(), std::nullopt);

    QTemporaryDir source;
    const QString file = source.filePath(u"notes.txt"_s);
    writeFile(file, "picked in the dialog");
    for (int round = 1; round <= 2; ++round) {
        dashboard->entryPoints().sendFile();
        QFileDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            dialog = dashboard->findChild<QFileDialog *>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(QDir(dialog->directory()), QDir(QDir::homePath()));
        EXPECT_TRUE(dashboard->state().isSendingFiles);
        dialog->setDirectory(source.path());
        dialog->selectFile(file);
        // Accepted from the event loop, as a click is.
        QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog *>(dialog)->accept(); });
        ASSERT_TRUE(waitUntil([&] { return !dashboard->state().isSendingFiles; }))
            << "round " << round;
        EXPECT_FALSE(dashboard->state().fileError.has_value());
        ASSERT_TRUE(receivedAll(round));
    }
    EXPECT_EQ(readFile(receivedFile(receiverSide.path(u"received"_s), u"notes.txt"_s)),
              "picked in the dialog");
}

// A file that waits for the receiver's answer blocks nothing but itself: the
// composer's "+" is free at once, the next files go while the first still
// waits, and each arrives once the receiver accepts it.
TEST_F(ComposerEndToEnd, AFileAwaitingTheReceiversAnswerHoldsUpNothingElse)
{
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    auto picker = std::make_shared<FolderPicker>();
    start(picker, std::nullopt, BatchReceivePolicy::askOnce);
    QTemporaryDir source;
    const QStringList names{u"first.txt"_s, u"second.txt"_s, u"third.txt"_s};
    for (const QString &name : names) {
        const QString file = source.filePath(name);
        writeFile(file, name.toUtf8());
        picker->files = {file};
        await(actions->sendFile());
        EXPECT_FALSE(dashboard->state().isSendingFiles) << name.toStdString();
        EXPECT_TRUE(
            waitUntil([&] { return dashboard->composer()->attachmentButton()->isEnabled(); }));
        EXPECT_FALSE(dashboard->state().fileError.has_value());
        // The receiver asks its user; nobody has answered yet.
        ASSERT_TRUE(waitUntil([&] {
            const QList<FileTransferTask> incoming = receiver->transfers();
            return std::count_if(incoming.begin(), incoming.end(), [](const FileTransferTask &t) {
                       return t.status == FileTransferStatus::awaitingDecision;
                   }) == names.indexOf(name) + 1;
        })) << name.toStdString();
    }
    EXPECT_EQ(sender->transfers().size(), 3);

    for (const FileTransferTask &offer : receiver->transfers())
        receiver->acceptTransfer(offer.id);
    ASSERT_TRUE(receivedAll(3));
    for (const QString &name : names)
        EXPECT_EQ(readFile(receivedFile(receiverSide.path(u"received"_s), name)), name.toUtf8());
    EXPECT_FALSE(dashboard->state().fileError.has_value());
}

// A message to a device that blocked this one is not shown as sent: the
// composer says it was not delivered and keeps the text, the conversation
// gets no bubble, and the other device has nothing.
TEST_F(ComposerEndToEnd, AMessageToADeviceThatBlockedThisOneShowsAsNotDelivered)
{
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    start(std::make_shared<FolderPicker>(), std::nullopt);
    await(receiver->blockDevice(deviceOf(*sender, address)));

    dashboard->composer()->setText(u"hello?"_s);
    dashboard->composer()->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dashboard->state().messageError.has_value(); }));
    EXPECT_EQ(dashboard->composer()->errorTexts(),
              QStringList{TransferStrings(TransferLanguage::english).messageNotDelivered()});
    EXPECT_TRUE(dashboard->composer()->errorPanel()->isVisible());
    EXPECT_EQ(dashboard->composer()->text(), u"hello?"_s);
    EXPECT_FALSE(dashboard->state().isSendingMessage);
    EXPECT_TRUE(sender->messages().isEmpty());
    EXPECT_EQ(dashboard->messageList()->timelineModel()->rowCount(), 0);
    EXPECT_TRUE(receiver->messages().isEmpty());
}

} // namespace
