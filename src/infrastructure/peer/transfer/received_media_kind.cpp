#include "infrastructure/peer/transfer/received_media_kind.h"

#include <QFile>
#include <QSet>

namespace vantrel {

namespace {

QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.mid(dot + 1).toLower();
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jfif"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("webp"),
                                   QStringLiteral("bmp"), QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("avif")};
    return set;
}

const QSet<QString> &audioExtensions()
{
    static const QSet<QString> set{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                   QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("amr")};
    return set;
}

const QSet<QString> &videoExtensions()
{
    static const QSet<QString> set{QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("3gp")};
    return set;
}

bool isIsoImageContainer(QByteArrayView head)
{
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    const QByteArray rest = head.sliced(8).toByteArray();
    for (const char *brand : {"heic", "heix", "hevc", "hevx", "heif", "mif1", "msf1", "avif", "avis"}) {
        if (rest.contains(brand))
            return true;
    }
    return false;
}

} // namespace

std::optional<MessageKind> ReceivedMediaKind::forFileName(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    if (imageExtensions().contains(extension))
        return MessageKind::image;
    if (audioExtensions().contains(extension))
        return MessageKind::audio;
    if (videoExtensions().contains(extension))
        return MessageKind::video;
    return std::nullopt;
}

bool ReceivedMediaKind::looksLikeImage(const QString &fileName)
{
    return imageExtensions().contains(extensionOf(fileName));
}

bool ReceivedMediaKind::isImageSignature(QByteArrayView head)
{
    const auto startsWith = [&](QByteArrayView prefix) { return head.startsWith(prefix); };
    return startsWith("\xFF\xD8\xFF") || startsWith("\x89PNG") || startsWith("GIF87a") || startsWith("GIF89a")
           || (startsWith("RIFF") && head.size() >= 12 && head.sliced(8, 4) == QByteArrayView("WEBP"))
           || startsWith("BM") || startsWith(QByteArrayView("II*\0", 4)) || startsWith(QByteArrayView("MM\0*", 4))
           || isIsoImageContainer(head);
}

std::optional<MessageKind> ReceivedMediaKind::detectImage(const QString &path, const QString &fileName)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && isImageSignature(file.read(32)))
        return MessageKind::image;
    if (looksLikeImage(fileName))
        return MessageKind::image;
    return std::nullopt;
}

} // namespace vantrel
