/*
 * Sorts a file into image, audio or video by its name alone, without reading its content. The
 * image test comes first and gets the whole name; after it the lower-cased last extension is
 * looked up in two fixed sets, and a name that fits none of them gives no kind.
 */
#include "infrastructure/peer/transfer/received_media_kind.h"

#include "domain/core/received_file_type.h"

#include <QSet>

namespace vantrel {

namespace {

QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Without a dot, or with nothing after it, there is no extension: "clip." gives an empty
    // string, which neither set holds, while "a.b.MP3" gives "mp3".
    if (dot < 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.mid(dot + 1).toLower();
}

const QSet<QString> &audioExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("mp3"),  QStringLiteral("m4a"),  QStringLiteral("aac"),
        QStringLiteral("wav"),  QStringLiteral("ogg"),  QStringLiteral("oga"),
        QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("amr")};
    return set;
}

const QSet<QString> &videoExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("webm"),
        QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("3gp")};
    return set;
}

} // namespace

std::optional<MessageKind> ReceivedMediaKind::forFileName(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    if (fileNameLooksLikeImage(fileName))
        return MessageKind::image;
    if (audioExtensions().contains(extension))
        return MessageKind::audio;
    if (videoExtensions().contains(extension))
        return MessageKind::video;
    return std::nullopt;
}

} // namespace vantrel
