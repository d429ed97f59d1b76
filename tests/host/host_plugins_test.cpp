// The host's native plug-ins driven the way the window and the library use
// them, on the offscreen platform.
#include "plugins/host_plugins.h"

#include "infrastructure/alerts/platform_vantrel_alert_presenter.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMediaFormat>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

using namespace vantrel;
using namespace vantrel::host;
using namespace Qt::StringLiterals;

namespace {

QMimeData *dragged(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Sends a drag entering the window and a drop; answers whether both were taken.
bool dragAndDrop(QWidget &window, const QList<QUrl> &urls)
{
    std::unique_ptr<QMimeData> data(dragged(urls));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

} // namespace

TEST(HostPlugins, DroppedLocalFilesReachTheHandlerAndOtherDropsAreLeftAlone)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"a b.txt"_s);
    test::writeFile(file, "a");
    QWidget window;
    const auto drop = createWindowFileDrop(&window);
    EXPECT_TRUE(window.acceptDrops());

    QList<QStringList> received;
    EXPECT_FALSE(dragAndDrop(window, {QUrl::fromLocalFile(file)})) << "no handler, no drop";
    drop->setDropHandler([&](const QStringList &paths) { received.append(paths); });
    EXPECT_TRUE(dragAndDrop(window, {QUrl(u"https://example.test/x"_s), QUrl::fromLocalFile(file),
                                     QUrl::fromLocalFile(folder.path())}));
    EXPECT_FALSE(dragAndDrop(window, {QUrl(u"https://example.test/y"_s)}));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front(), (QStringList{file, folder.path()}));
}

TEST(HostPlugins, TheClipboardTakesPicturesAndExistingFiles)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"photo.txt"_s);
    test::writeFile(file, "a");
    const auto clipboard = createQtClipboard();

    EXPECT_FALSE(clipboard->putFiles({folder.filePath(u"missing"_s)}));
    EXPECT_TRUE(clipboard->putFiles({file, folder.filePath(u"missing"_s)}));
    EXPECT_EQ(clipboard->files(), QStringList{file});
    EXPECT_TRUE(QGuiApplication::clipboard()
                    ->mimeData()
                    ->data(u"x-special/gnome-copied-files"_s)
                    .startsWith("copy\nfile://"));

    EXPECT_FALSE(clipboard->putImage("not an image"));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_TRUE(clipboard->putImage(png));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
    EXPECT_TRUE(clipboard->files().isEmpty());
}

TEST(HostPlugins, FileDialogsGiveTheChoiceOrNothing)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"pick.txt"_s);
    test::writeFile(file, "a");
    const auto dialogs = createQtFileDialogs();
    const auto openDialog = [] {
        QFileDialog *found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget);
                    dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    };

    auto closed = dialogs->chooseFiles(nullptr, u"Choose"_s);
    QFileDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->reject();
    EXPECT_TRUE(test::await(std::move(closed)).isEmpty());

    auto chosen = dialogs->chooseSaveLocation(nullptr, u"Save"_s, u"copy.txt"_s, u"Keep"_s);
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"Keep"_s);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setDirectory(folder.path());
    dialog->selectFile(u"copy.txt"_s);
    static_cast<QDialog *>(dialog)->accept();
    EXPECT_EQ(test::await(std::move(chosen)), folder.filePath(u"copy.txt"_s));
}

TEST(HostPlugins, PackagedSoundsPlayAndAMissingSoundOrMicrophoneIsAnError)
{
    const auto player = qtAudioPlayerFactory()(u"message"_s);
    EXPECT_THROW(test::await(player->playAsset(u"audio/none/missing.mp3"_s)), std::exception);
    // The library's alert presenter registers the message sound it asks for.
    const PlatformVantrelAlertPresenter presenter;
    test::await(player->setVolume(0.1));
    EXPECT_NO_THROW(test::await(player->playAsset(u"audio/vantrel/message_in_soft.mp3"_s)));
    test::await(player->stop());

    const auto recorder = createQtAudioRecorder();
    EXPECT_EQ(test::await(recorder->stop()), std::nullopt);
    if (!recorder->hasInput()) {
        QTemporaryDir folder;
        EXPECT_THROW(test::await(recorder->start(folder.filePath(u"voice.m4a"_s))), std::exception);
    }
}

TEST(HostPlugins, VoiceMessagesCanBeEncodedAsAacInMpeg4Audio)
{
    // GStreamer needs an AAC encoder (avenc_aac of gstreamer1.0-libav) for this.
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    EXPECT_TRUE(format.isSupported(QMediaFormat::Encode));
    // Cancelling with nothing recording is harmless.
    const auto recorder = createQtAudioRecorder();
    EXPECT_NO_THROW(test::await(recorder->cancel()));
}

TEST(HostPlugins, WebRtcMediaIsCarriedByWebrtcbin)
{
    const auto media = createGStreamerWebRtcMedia();
    EXPECT_EQ(media->backendName(), u"gstreamer-webrtcbin"_s);
    EXPECT_TRUE(media->isAvailable()) << "gstreamer1.0-plugins-bad and gstreamer1.0-nice";
}
