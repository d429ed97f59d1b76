/*
 * Checks that a received file is typed by its content first and by its offered name when the
 * content is not recognised. Each typing test writes real bytes to a temporary folder, passes the
 * path and a separate name to the detector, and compares the type it gives. A default
 * ReceivedFileType means that neither told of an image. The last test covers the media saver that
 * saves nothing.
 */
#include "infrastructure/storage/platform_received_media_saver.h"
#include "infrastructure/storage/received_file_typing.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// The format has no alpha channel, so JPEG can store the image as well.
QImage sampleImage()
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setPixel(3, 3, qRgb(255, 0, 0));
    return image;
}

// A 1x1 GIF89a: Qt ships no GIF writer.
const QByteArray tinyGif = QByteArray::fromHex(
    "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");

} // namespace

TEST(ReceivedFileTyping, RealImagesAreTypedByTheirBytesWhateverTheirName)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *format;
        const char *mime;
        const char *extension;
    };
    // The extension is not simply the format name: "jpeg" must give "jpg".
    const Case cases[] = {
        {"png", "image/png", "png"},    {"jpeg", "image/jpeg", "jpg"},  {"bmp", "image/bmp", "bmp"},
        {"webp", "image/webp", "webp"}, {"tiff", "image/tiff", "tiff"},
    };
    // Which writers exist depends on the installed Qt plugins; WebP and TIFF often come
    // separately.
    const auto writers = QImageWriter::supportedImageFormats();
    int written = 0;
    for (const Case &c : cases) {
        if (!writers.contains(c.format)) {
            std::cout << "no image writer for " << c.format << ", skipped\n";
            continue;
        }
        // A misleading name: the bytes decide.
        const QString path = dir.filePath(QString::fromLatin1(c.format) + u".txt"_s);
        // The format is passed explicitly because Qt could not derive it from the .txt suffix.
        ASSERT_TRUE(sampleImage().save(path, c.format)) << c.format;
        ++written;
        const ReceivedFileType type = test::await(detectReceivedFileType(path, u"report.txt"_s));
        EXPECT_EQ(type.messageKind, MessageKind::image) << c.format;
        EXPECT_EQ(type.mimeType, QString::fromLatin1(c.mime)) << c.format;
        EXPECT_EQ(type.extension, QString::fromLatin1(c.extension)) << c.format;
    }
    // Keeps the test from passing with nearly everything skipped: without WebP and TIFF, the other
    // three still suffice.
    EXPECT_GE(written, 3);

    const QString gif = dir.filePath(u"tiny.bin"_s);
    test::writeFile(gif, tinyGif);
    // Proves that Qt can decode the handmade bytes, so a failure below lies in the typing.
    ASSERT_FALSE(QImage(gif).isNull());
    EXPECT_EQ(test::await(detectReceivedFileType(gif, u"tiny.bin"_s)).mimeType, u"image/gif"_s);
}

TEST(ReceivedFileTyping, UnrecognisedBytesFallBackToTheName)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(u"notes"_s);
    test::writeFile(text, "just some text, not an image at all");
    // The upper-case suffix must still match, and the extension comes back in lower case.
    const ReceivedFileType byName = test::await(detectReceivedFileType(text, u"HOLIDAY.JPG"_s));
    EXPECT_EQ(byName.mimeType, u"image/jpeg"_s);
    EXPECT_EQ(byName.extension, u"jpg"_s);
    EXPECT_EQ(test::await(detectReceivedFileType(text, u"notes.txt"_s)), ReceivedFileType{});

    const QString wave = dir.filePath(u"sound"_s);
    // WebP files also begin with RIFF and differ at byte 8, so a check of the first four bytes
    // would mistake this for an image. The length of 16 is given because the data contains zero
    // bytes, at which a plain C string would end.
    test::writeFile(wave, QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    EXPECT_EQ(test::await(detectReceivedFileType(wave, u"cover.png"_s)).mimeType, u"image/png"_s);
    EXPECT_EQ(test::await(detectReceivedFileType(wave, u"sound.wav"_s)), ReceivedFileType{});

    // Unreadable files (missing, a folder) are typed by their name alone.
    EXPECT_EQ(test::await(detectReceivedFileType(dir.filePath(u"missing"_s), u"a.webp"_s)).mimeType,
              u"image/webp"_s);
    // A folder can't be read as a file, and this name has no suffix to go by.
    EXPECT_EQ(test::await(detectReceivedFileType(dir.path(), u"folder"_s)), ReceivedFileType{});
}

TEST(PlatformReceivedMediaSaver, DoesNothingAndGivesNothing)
{
    PlatformReceivedMediaSaver saver;
    // No file is created for this path, and the call must still finish without an error.
    EXPECT_FALSE(
        test::await(saver.saveImage(u"/tmp/a.png"_s, u"a.png"_s, u"image/png"_s, u"png"_s)));
}
