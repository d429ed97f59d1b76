/*
 * Builds a chain of ever smaller copies when the picture is constructed, so that drawing only has
 * to pick one. Loading may first shrink the decode to fit the reader's allocation limit, and the
 * result then becomes level 0 of the chain. Painting measures the target in device pixels, asks
 * for the matching level and draws it whole into the target. The list is not changed after
 * construction.
 */
#include "presentation/widgets/zoomable_image.h"

#include "platform/background.h"

#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace vantrel {

ZoomableImage::ZoomableImage(QImage image)
{
    if (image.isNull())
        return;
    // Premultiplied pixels draw several times faster than straight alpha.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    _levels.append(image);
    // A 6000 x 4000 picture gets 3000 x 2000, 1500 x 1000 and 750 x 500, then stops. The second
    // condition keeps a one-pixel side from halving to zero.
    while (std::max(_levels.last().width(), _levels.last().height()) > kSmallestLevelSide &&
           std::min(_levels.last().width(), _levels.last().height()) >= 2) {
        const QImage &larger = _levels.last();
        _levels.append(larger.scaled(larger.width() / 2, larger.height() / 2, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation));
    }
}

// Needs a picture that is not null, which paint checks first. A request larger than the original
// gets level 0, enlarged when drawn.
const QImage &ZoomableImage::levelFor(const QSizeF &devicePixels) const
{
    // Levels shrink; take the last one still at least as wide as needed.
    qsizetype chosen = 0;
    for (qsizetype i = 1; i < _levels.size(); ++i) {
        if (_levels[i].width() < devicePixels.width() ||
            _levels[i].height() < devicePixels.height())
            break;
        chosen = i;
    }
    return _levels[chosen];
}

void ZoomableImage::paint(QPainter &painter, const QRectF &target) const
{
    if (isNull() || target.isEmpty())
        return;
    const QTransform &world = painter.deviceTransform();
    // Length of a unit along each axis on the device, rotation included.
    const qreal sx = std::hypot(world.m11(), world.m12());
    const qreal sy = std::hypot(world.m21(), world.m22());
    const QImage &level = levelFor(QSizeF(target.width() * sx, target.height() * sy));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, level, QRectF(level.rect()));
    painter.restore();
}

QSize ZoomableImage::decodeSizeWithin(const QSize &size, qint64 limitBytes)
{
    if (limitBytes <= 0 || size.isEmpty())
        return size;
    // Halvings, as a JPEG decoder scales while decoding: the picture it
    // allocates is then exactly the size asked for.
    QSize scaled = size;
    // Counts four bytes a pixel, in 64 bits so that large sides do not overflow. Each try divides
    // the original size, rounding up: 1001 becomes 501, then 251. The result may still exceed the
    // limit at an eighth.
    for (int divisor = 2; qint64(scaled.width()) * scaled.height() * 4 > limitBytes && divisor <= 8;
         divisor *= 2)
        scaled =
            QSize((size.width() + divisor - 1) / divisor, (size.height() + divisor - 1) / divisor);
    return scaled;
}

ZoomableImage ZoomableImage::load(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const QSize wanted =
        decodeSizeWithin(size, qint64(QImageReader::allocationLimit()) * 1024 * 1024);
    // An unknown size is empty and comes back unchanged, so the reader then decodes without
    // scaling.
    if (wanted != size)
        reader.setScaledSize(wanted);
    QImage image = reader.read();
    return ZoomableImage(std::move(image));
}

QCoro::Task<ZoomableImage> ZoomableImage::loadInBackground(QString path)
{
    auto loading = runInBackground([path] { return load(path); });
    co_return co_await loading;
}

} // namespace vantrel
