/*
 * Creates, fills and deletes the temporary files behind captured and pasted media. One naming
 * table serves both directions: newCaptureFilePath builds folder and file names from it, and
 * removeCaptureFile deletes a folder only if its name fits a prefix in it. writeCaptureFile relies
 * on both, and clipboardImageFiles uses it when the clipboard holds image data rather than picture
 * files. The folders outlive these calls, so whoever receives a path must hand it to
 * removeCaptureFile when done.
 */
#include "infrastructure/capture/capture_files.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <array>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

struct CaptureNaming
{
    CaptureKind kind;
    const char16_t *folderPrefix;
    const char16_t *fileBeginning;
    const char16_t *fileEnding;
    // The failure when its contents cannot be written.
    const char16_t *writeFailure;
};

// Each CaptureKind needs a row here. Without one, namingOf falls back to the first row, and the
// file would carry the screenshot's names and error text.
constexpr std::array kCaptureNamings{
    CaptureNaming{CaptureKind::screenshot, u"vantrel_screenshot_", u"screen-", u".png",
                  u"Could not write the screen capture."},
    CaptureNaming{CaptureKind::voice, u"vantrel_voice_", u"voice-", u".m4a",
                  u"Could not write the voice message."},
    CaptureNaming{CaptureKind::clipboard, u"vantrel_clipboard_", u"clipboard-", u".png",
                  u"Could not write the pasted image."},
    CaptureNaming{CaptureKind::annotated, u"vantrel_annotated_", u"annotated-", u".png",
                  u"Could not write the annotated image."},
    CaptureNaming{CaptureKind::photo, u"vantrel_photo_", u"photo-", u".jpg",
                  u"Could not write the photo."},
};

const CaptureNaming &namingOf(CaptureKind kind)
{
    for (const CaptureNaming &naming : kCaptureNamings) {
        if (naming.kind == kind)
            return naming;
    }
    return kCaptureNamings.front();
}

// Guards the recursive deletion in removeCaptureFile. The folder must lie directly in the
// temporary folder and have something after the prefix: with /tmp as that folder,
// /tmp/vantrel_voice_Ab12Cd passes, while /tmp/vantrel_voice_ and /tmp/x/vantrel_voice_Ab12Cd do
// not.
bool isCaptureFolder(const QFileInfo &folder)
{
    if (QDir(folder.absolutePath()) != QDir(QDir::tempPath()))
        return false;
    const QString name = folder.fileName();
    for (const CaptureNaming &naming : kCaptureNamings) {
        const QString prefix = QString::fromUtf16(naming.folderPrefix);
        if (name.startsWith(prefix) && name.size() > prefix.size())
            return true;
    }
    return false;
}

bool startsWithPngSignature(const QByteArray &bytes)
{
    // The signature holds no zero byte, so the plain string literal is compared in full.
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

// The clipboard's picture as PNG bytes; empty when it holds none.
QByteArray clipboardPng(const QMimeData &data)
{
    // Data offered as PNG but lacking the signature is not used as it stands; the decoded image
    // below is tried instead.
    const QByteArray png = data.data(u"image/png"_s);
    if (startsWithPngSignature(png))
        return png;
    if (!data.hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return {};
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return encoded;
}

} // namespace

QString newCaptureFilePath(CaptureKind kind)
{
    const CaptureNaming &naming = namingOf(kind);
    // QTemporaryDir makes the folder with a unique suffix, readable only by its owner.
    QTemporaryDir folder(
        QDir(QDir::tempPath()).filePath(QString::fromUtf16(naming.folderPrefix) + u"XXXXXX"_s));
    if (!folder.isValid())
        throw VantrelError(u"Could not create a temporary folder."_s);
    // Otherwise the folder would be deleted when this object goes out of scope on return, before
    // the caller could write into it.
    folder.setAutoRemove(false);
    return QDir(folder.path())
        .filePath(QString::fromUtf16(naming.fileBeginning) +
                  QString::number(QDateTime::currentMSecsSinceEpoch()) +
                  QString::fromUtf16(naming.fileEnding));
}

void removeCaptureFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (isCaptureFolder(folder))
        QDir(folder.absoluteFilePath()).removeRecursively();
}

QString writeCaptureFile(CaptureKind kind, const QByteArray &bytes)
{
    const QString path = newCaptureFilePath(kind);
    QSaveFile file(path);
    // QSaveFile writes under a temporary name and renames on commit, so a partly written file
    // never appears at the path. The folder exists by now, hence the removal before throwing.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        removeCaptureFile(path);
        throw VantrelError(QString::fromUtf16(namingOf(kind).writeFailure));
    }
    return path;
}

bool isImagePath(const QString &path)
{
    const QString lower = path.toLower();
    for (const char16_t *ending : {u".png", u".jpg", u".jpeg", u".gif", u".webp", u".bmp"}) {
        if (lower.endsWith(QString::fromUtf16(ending)))
            return true;
    }
    return false;
}

ClipboardImages clipboardImageFiles(const QMimeData *data)
{
    ClipboardImages images;
    if (!data)
        return images;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // The isFile check drops listed files that are gone and folders with names such as
        // "album.png".
        if (isImagePath(path) && QFileInfo(path).isFile())
            images.files.append(path);
    }
    if (!images.files.isEmpty())
        return images;

    const QByteArray png = clipboardPng(*data);
    if (png.isEmpty())
        return images;
    const QString path = writeCaptureFile(CaptureKind::clipboard, png);
    images.files.append(path);
    // Tells the caller which file is a temporary one to remove later; listed files are the user's
    // own and leave this empty.
    images.written = path;
    return images;
}

} // namespace vantrel
