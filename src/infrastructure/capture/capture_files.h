// The files the composer makes on the spot (screen captures, voice messages,
// pasted pictures, annotated exports, camera photos): each in a new
// owner-only folder of the system temporary folder, named by its kind and the
// time in milliseconds since the epoch.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace vantrel {

enum class CaptureKind
{
    // "vantrel_screenshot_<suffix>/screen-<ms>.png"
    screenshot,
    // "vantrel_voice_<suffix>/voice-<ms>.m4a"
    voice,
    // "vantrel_clipboard_<suffix>/clipboard-<ms>.png"
    clipboard,
    // "vantrel_annotated_<suffix>/annotated-<ms>.png"
    annotated,
    // "vantrel_photo_<suffix>/photo-<ms>.jpg"
    photo,
};

// Makes the folder and answers the path of the file to write in it; throws
// VantrelError when the folder cannot be made.
QString newCaptureFilePath(CaptureKind kind);
// Removes the file with its folder when the folder is one newCaptureFilePath
// made; any other path is left alone.
void removeCaptureFile(const QString &path);
// Writes the bytes as a new capture file of that kind and answers its path;
// throws VantrelError, leaving nothing behind, when it cannot.
QString writeCaptureFile(CaptureKind kind, const QByteArray &bytes);

// Whether the path names a picture by its extension (png, jpg, jpeg, gif,
// webp, bmp; any case).
bool isImagePath(const QString &path);

// The pictures on the clipboard: the existing picture files it lists, in
// its order; else its image data written into a new clipboard file (PNG
// bytes unchanged, any other picture encoded as PNG); else none. Throws
// VantrelError when the data cannot be written.
struct ClipboardImages
{
    QStringList files;
    // The file written from image data; empty when the files were listed.
    QString written;
};
ClipboardImages clipboardImageFiles(const QMimeData *data);

} // namespace vantrel
