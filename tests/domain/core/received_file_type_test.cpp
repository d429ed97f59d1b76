/*
 * Checks how a received file is recognised as an image, once from its leading bytes and once from
 * its name. Both tests walk a table in which a null MIME type means that the result must equal a
 * default ReceivedFileType. Two helpers build the byte strings, because signatures contain zero
 * bytes and values above 0x7F. The name test also holds fileNameLooksLikeImage to the same answer
 * as fromFileName.
 */
#include "domain/core/received_file_type.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// A literal with its embedded zero bytes.
template<std::size_t N> QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

// Takes ints so that values such as 0xFF can be listed without a narrowing error; each is cast to
// one char.
QByteArray bytes(std::initializer_list<int> values, const QByteArray &tail = {})
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out + tail;
}

} // namespace

TEST(ReceivedFileType, SignatureTable)
{
    struct Case
    {
        const char *name;
        QByteArray head;
        const char *mime; // nullptr: not recognised
    };
    // The four bytes after RIFF are a size, so the WEBP tag sits at offset 8 and 12 bytes are
    // needed to see it. "RIFF1234WEB" has 11 and is refused, and a WAVE file shares only the first
    // tag.
    const QByteArray riffWebp = QByteArray("RIFF") + bytes({0x10, 0, 0, 0}) + "WEBPVP8 ";
    // In the ftyp rows the brand begins at offset 8. A leading mif1 means HEIC unless avif appears
    // among the later brands. In the "past 32 bytes" row, 4 + 4 + 24 bytes come first, so heic
    // starts at offset 32 and must not be found.
    const Case cases[] = {
        {"jpeg", bytes({0xFF, 0xD8, 0xFF, 0xE0}), "image/jpeg"},
        {"jpeg prefix only", bytes({0xFF, 0xD8}), nullptr},
        {"png", bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A}), "image/png"},
        {"gif87a", "GIF87a....", "image/gif"},
        {"gif89a", "GIF89a", "image/gif"},
        {"five bytes of GIF89", "GIF89", nullptr},
        {"webp", riffWebp, "image/webp"},
        {"riff wave", QByteArray("RIFF") + bytes({0x10, 0, 0, 0}) + "WAVEfmt ", nullptr},
        {"riff too short", "RIFF1234WEB", nullptr},
        {"bmp", "BM\x36\x00", "image/bmp"},
        {"tiff little endian", bytes({0x49, 0x49, 0x2A, 0x00}), "image/tiff"},
        {"tiff big endian", bytes({0x4D, 0x4D, 0x00, 0x2A}), "image/tiff"},
        {"heic", bytes({0, 0, 0, 0x18}, raw("ftypheic\0\0\0\0mif1heic")), "image/heic"},
        {"mif1 only", bytes({0, 0, 0, 0x18}, raw("ftypmif1\0\0\0\0")), "image/heic"},
        {"mif1 with avif", bytes({0, 0, 0, 0x1C}, raw("ftypmif1\0\0\0\0mif1avif")), "image/avif"},
        {"avis", bytes({0, 0, 0, 0x1C}, raw("ftypavis\0\0\0\0")), "image/avif"},
        {"mp4 brand", bytes({0, 0, 0, 0x18}, raw("ftypisom\0\0\0\0mp41")), nullptr},
        {"brand past 32 bytes", bytes({0, 0, 0, 0x18}, "ftyp" + QByteArray(24, 'x') + "heic"),
         nullptr},
        {"ftyp in short file", bytes({0, 0, 0, 8}, "ftyp"), nullptr},
        {"empty", QByteArray(), nullptr},
        {"text", "hello world", nullptr},
    };
    for (const Case &c : cases) {
        const ReceivedFileType type = ReceivedFileType::fromSignature(c.head);
        if (!c.mime) {
            // Comparing with a whole default value catches a MIME type or extension left behind on
            // a failed match.
            EXPECT_EQ(type, ReceivedFileType{}) << c.name;
            continue;
        }
        EXPECT_EQ(type.messageKind, MessageKind::image) << c.name;
        EXPECT_EQ(type.mimeType, QString::fromLatin1(c.mime)) << c.name;
    }
    EXPECT_EQ(ReceivedFileType::fromSignature(riffWebp).extension, u"webp"_s);
    // Three bytes are enough for JPEG, whereas the two-byte row in the table is not.
    EXPECT_EQ(ReceivedFileType::fromSignature(bytes({0xFF, 0xD8, 0xFF})).extension, u"jpg"_s);
    EXPECT_EQ(ReceivedFileType::fromSignature(bytes({0x49, 0x49, 0x2A, 0x00})).extension,
              u"tiff"_s);
}

TEST(ReceivedFileType, ExtensionTable)
{
    struct Case
    {
        QString name;
        const char *mime;
        const char *extension;
    };
    // Only the text after the last dot counts, in either letter case, so photo.png.gz is no image
    // and a bare .png is one. Spellings are folded to one extension: jpeg and jfif give jpg, tif
    // gives tiff. Nothing is trimmed, so a trailing space defeats the match.
    const Case cases[] = {
        {u"photo.jpg"_s, "image/jpeg", "jpg"}, {u"PHOTO.JPEG"_s, "image/jpeg", "jpg"},
        {u"x.jfif"_s, "image/jpeg", "jpg"},    {u".png"_s, "image/png", "png"},
        {u"a.b.GIF"_s, "image/gif", "gif"},    {u"a.webp"_s, "image/webp", "webp"},
        {u"a.bmp"_s, "image/bmp", "bmp"},      {u"a.heic"_s, "image/heic", "heic"},
        {u"a.HEIF"_s, "image/heif", "heif"},   {u"a.tif"_s, "image/tiff", "tiff"},
        {u"a.tiff"_s, "image/tiff", "tiff"},   {u"a.avif"_s, "image/avif", "avif"},
        {u"noextension"_s, nullptr, nullptr},  {u"ends.with.dot."_s, nullptr, nullptr},
        {u"photo.png.gz"_s, nullptr, nullptr}, {u"notes.txt"_s, nullptr, nullptr},
        {QString(), nullptr, nullptr},         {u"a.jpg "_s, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const ReceivedFileType type = ReceivedFileType::fromFileName(c.name);
        EXPECT_EQ(fileNameLooksLikeImage(c.name), c.mime != nullptr) << c.name.toStdString();
        if (!c.mime) {
            EXPECT_EQ(type, ReceivedFileType{}) << c.name.toStdString();
            continue;
        }
        EXPECT_EQ(type.messageKind, MessageKind::image);
        EXPECT_EQ(type.mimeType, QString::fromLatin1(c.mime)) << c.name.toStdString();
        EXPECT_EQ(type.extension, QString::fromLatin1(c.extension)) << c.name.toStdString();
    }
}
