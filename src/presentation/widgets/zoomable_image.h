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

    // The first frame of the file, turned as its metadata says, within the
    // reader's allocation limit; null when it cannot be read or decoded.
    static ZoomableImage load(const QString &path);
    static QCoro::Task<ZoomableImage> loadInBackground(QString path);

    // Copies stop halving at this longest side.
    static constexpr int kSmallestLevelSide = 1024;

private:
    QList<QImage> _levels;
};

} // namespace vantrel
