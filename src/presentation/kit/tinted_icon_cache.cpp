/*
 * Renders named SVG icons from the resources in a single colour and keeps the results as square
 * images. paint() and icon() both go through image(), which looks up name, size, scale and tint
 * and, on a miss, asks renderer() for the parsed drawing. Renderers are kept apart by name, so a
 * new tint or size does not parse the file again. One shared instance holds both caches and takes
 * no lock here, so calls should stay on one thread.
 */
#include "presentation/kit/tinted_icon_cache.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QtMath>

#include <cmath>

// Resources of a static library are registered by hand.
static void initIconResources()
{
    // The macro does not work inside a namespace, which is why this function stands at global
    // scope.
    Q_INIT_RESOURCE(icons);
}

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Rendered sizes past this many are drawn but not kept (zoomed scenes).
constexpr int largestKeptPixels = 512;

// How many device pixels one logical unit of the painter covers.
qreal deviceScaleOf(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    // Without rotation or shear the diagonal holds the scales, and the larger one is taken so that
    // neither axis is short of pixels. A quarter turn at scale 2 has zeros there, but its
    // determinant of 4 still gives 2.
    if (transform.type() <= QTransform::TxScale)
        return std::max(std::abs(transform.m11()), std::abs(transform.m22()));
    return std::sqrt(std::abs(transform.determinant()));
}

} // namespace

TintedIconCache &TintedIconCache::instance()
{
    static TintedIconCache cache;
    return cache;
}

TintedIconCache::TintedIconCache()
{
    initIconResources();
}

TintedIconCache::~TintedIconCache() = default;

QSvgRenderer *TintedIconCache::renderer(const QString &name)
{
    auto found = _renderers.find(name);
    if (found == _renderers.end()) {
        auto renderer = std::make_shared<QSvgRenderer>(u":/assets/icons/"_s + name + u".svg"_s);
        // A name that fails to load is stored as null, so later calls do not try the file again.
        found = _renderers.insert(name, renderer->isValid() ? renderer : nullptr);
    }
    return found->get();
}

QImage TintedIconCache::image(const QString &name, qreal side, qreal devicePixelRatio,
                              const QColor &tint)
{
    // The side is keyed in quarter units, so 18 and 18.1 both give 72 and share an image, while
    // 18.2 gives 73.
    const Key key{name, qRound(side * 4), devicePixelRatio, quint64(tint.rgba64())};
    if (const auto found = _images.constFind(key); found != _images.cend())
        return *found;
    QSvgRenderer *svg = renderer(name);
    // The small slack keeps rounding noise from adding a pixel: 36.000001 stays 36, while 19.8
    // still becomes 20.
    const int pixels = qCeil(side * devicePixelRatio - 0.01);
    if (!svg || pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg->render(&painter, QRectF(0, 0, pixels, pixels));
    // The drawing's coverage in the tint: overlapping strokes stay one colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    if (pixels <= largestKeptPixels)
        _images.insert(key, image);
    return image;
}

void TintedIconCache::paint(QPainter &painter, const QString &name, const QRectF &rect,
                            const QColor &tint)
{
    // The icon is the largest centred square: a 24 by 16 rectangle gives a side of 16, inset by 4
    // left and right.
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0 || tint.alpha() == 0)
        return;
    const qreal scale = deviceScaleOf(painter);
    const QImage drawn = image(name, side, scale, tint);
    if (drawn.isNull())
        return;
    QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // On whole device pixels the image is copied, not resampled.
    const QTransform transform = painter.deviceTransform();
    if (transform.type() <= QTransform::TxScale && transform.isInvertible()) {
        // The corner is rounded in device space and mapped back: at scale 1.5, x = 5 maps to 7.5,
        // rounds to 8 and returns as 5.33.
        const QPointF corner = transform.map(target.topLeft());
        target.moveTopLeft(
            transform.inverted().map(QPointF(std::round(corner.x()), std::round(corner.y()))));
        // The size follows the pixels really drawn: a side of 18.5 at scale 1 was rendered as 19
        // pixels, so the target becomes 19 wide.
        target.setSize(QSizeF(drawn.width(), drawn.height()) / scale);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, drawn, QRectF(drawn.rect()));
    painter.restore();
}

QIcon TintedIconCache::icon(const QString &name, const QColor &tint, int size,
                            std::optional<QColor> disabledTint)
{
    QIcon icon;
    // One pixmap each for normal and double density: size 18 gives 18 and 36 pixels.
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(QPixmap::fromImage(image(name, size, ratio, tint)), QIcon::Normal);
        if (disabledTint)
            icon.addPixmap(QPixmap::fromImage(image(name, size, ratio, *disabledTint)),
                           QIcon::Disabled);
    }
    return icon;
}

} // namespace vantrel
