// The composer's voice messages and pasted pictures from a dashboard over a
// real controller to a real receiver on this machine's address.
#include "application/transfer_app_controller/controller_fixture.h"
#include "presentation/dashboard/capture/capture_actions.h"
#include "support/await.h"
#include "support/scripted_audio_recorder.h"
#include "support/temp_folder.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

struct CaptureEndToEnd : ::testing::Test
{
    QString address = machineAddress();
    ControllerSide senderSide;
    ControllerSide receiverSide;
};

QList<IncomingMessage> messagesOfKind(const TransferAppController &c, MessageKind kind)
{
    QList<IncomingMessage> found;
    for (const IncomingMessage &message : c.messages()) {
        if (message.kind == kind)
            found.append(message);
    }
    return found;
}

TEST_F(CaptureEndToEnd, AVoiceMessageAndTwoPastedPicturesReachThePeer)
{
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    AppSettings settings = receiverSide.quietSettings();
    settings.batchReceivePolicy = BatchReceivePolicy::acceptAll;
    receiverSide.writeSettings(settings);
    TransferAppController &receiver = receiverSide.started();
    TransferAppController &sender = senderSide.started();
    const RemoteDevice peer = deviceOf(receiver, address);
    TransferAppControllerProbe::rememberDevice(sender, peer);

    TransferDashboard dashboard(&sender, TransferDashboard::Config{});
    dashboard.resize(1100, 760);
    dashboard.show();
    dashboard.selectDevice(peer);
    ASSERT_TRUE(dashboard.state().selection.device);
    auto recorder = std::make_shared<ScriptedAudioRecorder>();
    auto clock = std::make_shared<FakeClock>();
    auto *actions = new CaptureActions(
        &dashboard, std::make_shared<ControllerCaptureSends>(&sender, &dashboard),
        {nullptr, recorder, clock});

    // Held for a second and a half: sent as an audio message, and kept on
    // disk because the conversation plays it from there.
    await(actions->startVoiceRecording());
    clock->advance(std::chrono::milliseconds(1500));
    await(actions->stopVoiceRecordingAndSend(), std::chrono::seconds(60));
    EXPECT_EQ(dashboard.state().fileError, std::nullopt);
    EXPECT_FALSE(dashboard.state().isSendingFiles);
    const QList<IncomingMessage> sent = messagesOfKind(sender, MessageKind::audio);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().content, recorder->path);
    EXPECT_TRUE(QFileInfo::exists(recorder->path));
    ASSERT_TRUE(waitUntil([&] { return !messagesOfKind(receiver, MessageKind::audio).isEmpty(); }));
    EXPECT_EQ(readFile(messagesOfKind(receiver, MessageKind::audio).first().content),
              recorder->sound);

    // Two picture files on the clipboard: one transfer, no editor, no PIN,
    // and the one-shot fast LAN choice goes with it.
    QTemporaryDir pictures;
    QList<QUrl> urls;
    for (const QString &name : {u"one.png"_s, u"two.png"_s}) {
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = pictures.filePath(name);
        ASSERT_TRUE(image.save(path));
        urls.append(QUrl::fromLocalFile(path));
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
    dashboard.updateState([](TransferDashboard::State &s) { s.nextFileTransferFastLan = true; });
    const qsizetype before = sender.transfers().size();
    EXPECT_TRUE(await(actions->pasteImageFromClipboard(), std::chrono::seconds(60)));
    EXPECT_FALSE(dashboard.state().nextFileTransferFastLan);
    EXPECT_EQ(dashboard.state().fileError, std::nullopt);
    const QList<FileTransferTask> transfers =
        sender.transfers().mid(0, sender.transfers().size() - before);
    ASSERT_EQ(transfers.size(), 2);
    EXPECT_TRUE(transfers[0].batchId);
    EXPECT_EQ(transfers[0].batchId, transfers[1].batchId);
    ASSERT_TRUE(waitUntil([&] {
        int completed = 0;
        for (const FileTransferTask &task : receiver.transfers()) {
            if (task.direction == FileTransferDirection::receive &&
                task.status == FileTransferStatus::completed && task.fileName.endsWith(u".png"))
                ++completed;
        }
        return completed == 2;
    }));
}

} // namespace
