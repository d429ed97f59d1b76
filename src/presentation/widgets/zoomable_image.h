// A decoded picture ready to be drawn at any zoom: the image at its own pixel
// size and copies of it halved down to about screen size, made once off the
// event loop. Painting then samples the smallest copy that still covers the
// pixels on screen, so a 24-megapixel photo costs a screen-sized draw.
#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <qcoro/qcorotask.h>

class QPainter;

namespace vantrel {

class ZoomableImage
{
public:
    ZoomableImage() = default;
    // Makes the smaller copies: slow for large pictures, so run it on a worker.
    explicit ZoomableImage(QImage image);

    bool isNull() const { return _levels.isEmpty(); }
    // Pixel size of the picture itself.
    QSize size() const { return isNull() ? QSize() : _levels.first().size(); }
    QImage original() const { return isNull() ? QImage() : _levels.first(); }
    qsizetype levelCount() const { return _levels.size(); }

    // Draws the picture into `target` (painter coordinates) through the
    // painter's transform, with smooth sampling.
    void paint(QPainter &painter, const QRectF &target) const;
    // The copy `paint` would sample for a target covering `devicePixels`.
    const QImage &levelFor(const QSizeF &devicePixels) const;

    // The first frame of the file, turned as its metadata says; null when it
    // cannot be read or decoded. The reader's allocation limit stays in force:
    // a picture larger than it is decoded at a half, a quarter or an eighth of
    // its size where its format can (JPEG scales while decoding), and is
    // refused otherwise.
    static ZoomableImage load(const QString &path);
    // The size to decode a picture of `size` at, for a limit in bytes (0: none).
    static QSize decodeSizeWithin(const QSize &size, qint64 limitBytes);
    static QCoro::Task<ZoomableImage> loadInBackground(QString path);

    // Copies stop halving at this longest side.
    static constexpr int kSmallestLevelSide = 1024;

private:
    QList<QImage> _levels;
};

} // namespace vantrel
