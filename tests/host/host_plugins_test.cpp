// The host's native plug-ins driven the way the window and the library use
// them, on the offscreen platform.
#include "plugins/host_plugins.h"

#include "infrastructure/alerts/platform_vantrel_alert_presenter.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

using namespace vantrel;
using namespace vantrel::host;
using namespace Qt::StringLiterals;

namespace {

// The caller owns the returned object, which has no parent; dragAndDrop puts it in a unique_ptr.
QMimeData *dragged(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Sends a drag entering the window and a drop; answers whether both were taken.
bool dragAndDrop(QWidget &window, const QList<QUrl> &urls)
{
    // Both events keep only a raw pointer to this data, so it has to outlive the two sendEvent
    // calls.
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
    // A local file is refused here only because no handler is set yet; the same file is taken once
    // setDropHandler has run.
    EXPECT_FALSE(dragAndDrop(window, {QUrl::fromLocalFile(file)})) << "no handler, no drop";
    drop->setDropHandler([&](const QStringList &paths) { received.append(paths); });
    // One local path is enough for the drop to be taken. The web address is filtered out, and the
    // file and the folder arrive in the order they were dragged.
    EXPECT_TRUE(dragAndDrop(window, {QUrl(u"https://example.test/x"_s), QUrl::fromLocalFile(file),
                                     QUrl::fromLocalFile(folder.path())}));
    EXPECT_FALSE(dragAndDrop(window, {QUrl(u"https://example.test/y"_s)}));
    // Three drops were sent but only the mixed one may reach the handler: neither the drop before
    // it was set nor the drop with only a web address calls it.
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
    // Missing paths are left out rather than failing the whole call; it is false only when, as
    // above, no path exists.
    EXPECT_TRUE(clipboard->putFiles({file, folder.filePath(u"missing"_s)}));
    EXPECT_EQ(clipboard->files(), QStringList{file});
    // GNOME's file manager reads this format: the action on the first line, then the file URLs.
    EXPECT_TRUE(QGuiApplication::clipboard()
                    ->mimeData()
                    ->data(u"x-special/gnome-copied-files"_s)
                    .startsWith("copy\nfile://"));

    EXPECT_FALSE(clipboard->putImage("not an image"));
    // Width and height differ so that a swapped size would show.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(clipboard->putImage(test::pngBytes(image)));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
    // The picture replaces the files put before it.
    EXPECT_TRUE(clipboard->files().isEmpty());
}

TEST(HostPlugins, FileDialogsGiveTheChoiceOrNothing)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"pick.txt"_s);
    test::writeFile(file, "a");
    const auto dialogs = createQtFileDialogs();
    // Runs the event loop until a visible file dialog turns up among the top-level widgets, and
    // gives nullptr if the wait times out, hence the ASSERT_TRUE after each call.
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

    // The task is kept and awaited only after the dialog has been answered; awaiting it here would
    // wait for a choice that nobody makes.
    auto closed = dialogs->chooseFiles(nullptr, u"Choose"_s);
    QFileDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->reject();
    EXPECT_TRUE(test::await(std::move(closed)).isEmpty());

    auto chosen = dialogs->chooseSaveLocation(nullptr, u"Save"_s, u"copy.txt"_s, u"Keep"_s);
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), u"Keep"_s);
    // Keeps an overwrite question, which nothing here would answer, from holding up accept().
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setDirectory(folder.path());
    dialog->selectFile(u"copy.txt"_s);
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call through
    // the base still runs the file dialog's own version.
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

    const auto recorder = createGStreamerAudioRecorder();
    // Stopping a recorder that was never started gives no path and is not an error.
    EXPECT_EQ(test::await(recorder->stop()), std::nullopt);
    // The failing start can only be checked on a machine without an input.
    if (!recorder->hasInput()) {
        QTemporaryDir folder;
        EXPECT_THROW(test::await(recorder->start(folder.filePath(u"voice.m4a"_s))), std::exception);
    }
}

// What a voice message's file says of itself: the MPEG-4 audio sample entry
// and the AAC decoder configuration in it, and the size of the coded audio.
struct VoiceFileFormat
{
    // Zero in a field means that readVoiceFileFormat did not find its value.
    int audioObjectType = 0;
    int sampleRate = 0;
    int channels = 0;
    qint64 codedBytes = 0;
    double seconds = 0;
};

// The caller must make sure that four bytes are there from `at`. For example, 00 00 AC 44 gives
// 44100.
quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// A descriptor's length: up to four bytes of seven bits each.
qsizetype skipDescriptorLength(const QByteArray &bytes, qsizetype at)
{
    // A set high bit says that another length byte follows. The length itself is not decoded: for
    // 80 80 80 22 the result is at + 4, for a lone 22 it is at + 1.
    for (int i = 0; i < 4 && (quint8(bytes.at(at)) & 0x80); ++i)
        ++at;
    return at + 1;
}

// Finds boxes by searching for their names instead of walking the box tree, then steps through the
// nested descriptors in "esds". An unexpected tag ends the reading early and leaves the remaining
// fields at zero.
VoiceFileFormat readVoiceFileFormat(const QByteArray &file)
{
    static const int kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                       22050, 16000, 12000, 11025, 8000,  7350};
    VoiceFileFormat format;
    // A box's 32-bit size stands just before its name and counts both, so eight bytes are taken
    // off to leave the audio alone.
    const qsizetype mdat = file.indexOf("mdat");
    if (mdat >= 4)
        format.codedBytes = bigEndian32(file, mdat - 4) - 8;
    const qsizetype mdhd = file.indexOf("mdhd");
    // Only version 0 is read, where the times are 32 bits wide: timescale at 16 and duration at 20
    // bytes from the name. Version 1 has wider times that move both.
    if (mdhd >= 0 && file.at(mdhd + 4) == 0) {
        const quint32 timescale = bigEndian32(file, mdhd + 16);
        if (timescale > 0)
            format.seconds = double(bigEndian32(file, mdhd + 20)) / timescale;
    }
    // Without "stsd" the search starts at the last byte, where "esds" cannot fit, so it also ends
    // in the return below.
    qsizetype at = file.indexOf("esds", file.indexOf("stsd"));
    if (at < 0)
        return format;
    at += 4 + 4; // type, version and flags
    if (file.at(at) != 0x03)
        return format;
    at = skipDescriptorLength(file, at + 1);
    const quint8 esFlags = quint8(file.at(at + 2));
    // Skips the two-byte stream id and the flags byte, plus two bytes for each optional id that
    // the flags announce.
    at += 3 + ((esFlags & 0x80) ? 2 : 0) + ((esFlags & 0x20) ? 2 : 0);
    if (file.at(at) != 0x04)
        return format;
    // The decoder configuration has 13 fixed bytes before its nested descriptor: object type,
    // stream type, buffer size and two bit rates (1 + 1 + 3 + 4 + 4).
    at = skipDescriptorLength(file, at + 1) + 13;
    if (file.at(at) != 0x05)
        return format;
    at = skipDescriptorLength(file, at + 1);
    // Five bits of object type, four of rate index and four of channels, from the top. For
    // example, 0x1208 gives type 2, index 4 (44100 Hz) and one channel.
    const quint16 config = quint16(quint8(file.at(at)) << 8 | quint8(file.at(at + 1)));
    format.audioObjectType = config >> 11;
    const int rateIndex = (config >> 7) & 0x0f;
    format.sampleRate = rateIndex < 13 ? kSampleRates[rateIndex] : 0;
    format.channels = (config >> 3) & 0x0f;
    return format;
}

// A real encode from a test sound (48 kHz stereo noise, about 2.1 s): the
// file is AAC-LC, 44.1 kHz, mono, near 64 kbit/s.
TEST(HostPlugins, VoiceMessagesAreAacLcAt44100HzMonoAnd64Kbits)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"voice-1.m4a"_s);
    // The source differs from the expected file in both rate and channels, so the recorder has to
    // convert both.
    const auto recorder = createGStreamerAudioRecorder(
        u"audiotestsrc wave=white-noise volume=0.3 num-buffers=100 samplesperbuffer=1024 ! "
        "capsfilter caps=audio/x-raw,rate=48000,channels=2"_s);
    try {
        test::await(recorder->start(path));
    } catch (const std::exception &error) {
        // Any error from start ends the whole test here as skipped, the cancel check below
        // included.
        GTEST_SKIP() << "no AAC encoder here: " << error.what();
    }
    // The test sound is not live: it is all there as soon as the file has grown.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(path).size() > 12000; }));
    const std::optional<QString> written = test::await(recorder->stop());
    ASSERT_EQ(written, path);
    const VoiceFileFormat format = readVoiceFileFormat(test::readFile(path));
    EXPECT_EQ(format.audioObjectType, 2);
    EXPECT_EQ(format.sampleRate, 44100);
    EXPECT_EQ(format.channels, 1);
    // Must stop the test on failure, since the next line divides by this value and it is zero when
    // no duration was read.
    ASSERT_GT(format.seconds, 1.5);
    // For example, 17000 bytes in 2.125 s are 64000 bit/s; the bounds allow 16000 either way.
    const double bitRate = format.codedBytes * 8 / format.seconds;
    EXPECT_GT(bitRate, 48000);
    EXPECT_LT(bitRate, 80000);

    // A second recording cancelled leaves no file.
    const QString cancelled = folder.filePath(u"voice-2.m4a"_s);
    // The same recorder is used again, so stop() must have left it ready for another start.
    test::await(recorder->start(cancelled));
    test::await(recorder->cancel());
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    // After a cancel there is nothing left to stop, just as before the first start.
    EXPECT_EQ(test::await(recorder->stop()), std::nullopt);
}

TEST(HostPlugins, WebRtcMediaIsCarriedByWebrtcbin)
{
    const auto media = createGStreamerWebRtcMedia();
    EXPECT_EQ(media->backendName(), u"gstreamer-webrtcbin"_s);
    EXPECT_TRUE(media->isAvailable()) << "gstreamer1.0-plugins-bad and gstreamer1.0-nice";
}
