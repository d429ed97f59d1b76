/*
 * Paints an oval outline into a transparent image, blurs it and keeps the finished pixmap for the
 * next call with the same look. The blur is separable: each round averages along the rows and then
 * along the columns. The cache is shared by all callers and has no lock, and pixmaps belong to the
 * GUI thread, so ovalGlow() must be called there.
 */
#include "presentation/games/guandan/guandan_glow.h"

#include <QHash>
#include <QPainter>
#include <vector>

namespace vantrel::guandan_glow {

namespace {

// One horizontal or vertical box pass over premultiplied ARGB.
void boxPass(QImage &image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    // The mean reads from this copy, since the results overwrite the same pixels in the image.
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum[4] = {0, 0, 0, 0};
        // Pixels past the ends add nothing while the divisor stays the full window, so colour
        // fades towards the border.
        const auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[size_t(i)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        // The sum slides along, dropping one pixel and taking one, so the cost per pixel does not
        // grow with the radius. With radius 1, alphas 0, 90, 0 keep a sum of 90 and each becomes
        // (90 + 1) / 3 = 30.
        for (int i = 0; i < length; ++i) {
            // Rounded: truncating six passes over would dim the glow visibly.
            const auto mean = [&](int v) { return (v + window / 2) / window; };
            at(i) = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

void blur(QImage &image, int radius)
{
    if (radius <= 0 || image.isNull())
        return;
    // boxPass() reads each pixel as a 32-bit premultiplied value, so the caller's image may change
    // format here.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of a third of the radius each approach a Gaussian.
    const int pass = std::max(1, radius / 3);
    for (int i = 0; i < 3; ++i) {
        boxPass(image, pass, true);
        boxPass(image, pass, false);
    }
}

QPixmap ovalGlow(QSizeF size, const QColor &color, qreal blurRadius, qreal spread,
                 qreal devicePixelRatio)
{
    // Kept per look; a table shows a handful of ring sizes at most.
    static QHash<QString, QPixmap> cache;
    // Sizes are rounded to whole units, so sizes differing by a small fraction can share one
    // picture.
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6")
                            .arg(qRound(size.width()))
                            .arg(qRound(size.height()))
                            .arg(color.rgba(), 0, 16)
                            .arg(blurRadius)
                            .arg(spread)
                            .arg(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (cache.size() > 32)
        cache.clear();
    // An oval of 60 by 40 with blur 12 and spread 3 gets a margin of 15, hence a picture of 90 by
    // 70.
    const qreal margin = blurRadius + spread;
    const QSizeF full(size.width() + 2 * margin, size.height() + 2 * margin);
    QImage image((full * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the blur touches the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(devicePixelRatio, devicePixelRatio);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its outline, so twice the spread widens it by the spread on either
        // side.
        p.setPen(QPen(color, std::max<qreal>(2 * spread, 1)));
        p.drawEllipse(QRectF(QPointF(margin, margin), size));
    }
    // The image is in device pixels, so the radius is scaled too: 12 at ratio 2 blurs by 24, in
    // passes of 8.
    blur(image, int(blurRadius * devicePixelRatio));
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace vantrel::guandan_glow
