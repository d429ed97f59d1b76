/*
 * Recognises image files, either by the marks in their leading bytes or by the file name's
 * extension. Both ways end in the same small builder, so a match fills all three fields and a miss
 * leaves all three empty. The two are independent: neither checks its answer against the other.
 */
#include "domain/core/received_file_type.h"

#include <array>

namespace vantrel {

namespace {

ReceivedFileType image(const char *mimeType, const char *extension)
{
    return {MessageKind::image, QString::fromLatin1(mimeType), QString::fromLatin1(extension)};
}

bool startsWith(QByteArrayView bytes, QByteArrayView prefix)
{
    // The size test must come first, because taking more bytes than the view holds is not allowed.
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

// An ISO base-media container ("ftyp" box) with an image brand.
bool isIsoImageContainer(QByteArrayView head)
{
    // Bytes 0 to 3 hold the box size, 4 to 7 the type and 8 to 11 the main brand, so 12 bytes are
    // the least that can be judged.
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    static constexpr std::array<const char *, 9> brands{"heic", "heix", "hevc", "hevx", "heif",
                                                        "mif1", "msf1", "avif", "avis"};
    // The search runs to the end of the head, so a compatible brand listed after the main one
    // counts too.
    const QByteArrayView brandArea = head.sliced(8);
    for (const char *brand : brands) {
        if (brandArea.contains(QByteArrayView(brand)))
            return true;
    }
    return false;
}

} // namespace

ReceivedFileType ReceivedFileType::fromSignature(QByteArrayView head)
{
    head = head.first(std::min(head.size(), receivedFileSignatureBytes));
    if (startsWith(head, "\xFF\xD8\xFF"))
        return image("image/jpeg", "jpg");
    if (startsWith(head, "\x89PNG"))
        return image("image/png", "png");
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a"))
        return image("image/gif", "gif");
    // RIFF also wraps other formats such as WAV sound, so the form name at byte 8 decides.
    if (startsWith(head, "RIFF") && head.size() >= 12 &&
        head.sliced(8, 4) == QByteArrayView("WEBP"))
        return image("image/webp", "webp");
    if (startsWith(head, "BM"))
        return image("image/bmp", "bmp");
    // The length is given because these marks contain a zero byte, where a view made from the bare
    // literal would end; the second would shrink to "MM".
    if (startsWith(head, QByteArrayView("II\x2A\x00", 4)) ||
        startsWith(head, QByteArrayView("MM\x00\x2A", 4)))
        return image("image/tiff", "tiff");
    if (isIsoImageContainer(head)) {
        // AVIF is tested first because such a file may have "mif1" as its main brand and list
        // "avif" later; the other brands are all reported as HEIC.
        if (head.contains(QByteArrayView("avif")) || head.contains(QByteArrayView("avis")))
            return image("image/avif", "avif");
        return image("image/heic", "heic");
    }
    return {};
}

ReceivedFileType ReceivedFileType::fromFileName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "photo." has nothing after its dot and gives no type, while "a.b.JPEG" is judged by "jpeg"
    // and reported as "jpg".
    if (dot < 0 || dot == fileName.size() - 1)
        return {};
    const QString extension = fileName.sliced(dot + 1).toLower();
    if (extension == u"jpg" || extension == u"jpeg" || extension == u"jfif")
        return image("image/jpeg", "jpg");
    if (extension == u"png")
        return image("image/png", "png");
    if (extension == u"gif")
        return image("image/gif", "gif");
    if (extension == u"webp")
        return image("image/webp", "webp");
    if (extension == u"bmp")
        return image("image/bmp", "bmp");
    if (extension == u"heic")
        return image("image/heic", "heic");
    if (extension == u"heif")
        return image("image/heif", "heif");
    if (extension == u"tif" || extension == u"tiff")
        return image("image/tiff", "tiff");
    if (extension == u"avif")
        return image("image/avif", "avif");
    return {};
}

bool fileNameLooksLikeImage(const QString &fileName)
{
    return ReceivedFileType::fromFileName(fileName).messageKind == MessageKind::image;
}

} // namespace vantrel
