// Soft glows for the Guandan table's effects, blurred once into a pixmap and
// kept: an animation only scales and fades the picture, it never blurs again.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSizeF>

namespace vantrel::guandan_glow {

// Blurs the image in place: three box passes, close to a Gaussian of that radius.
void blur(QImage &image, int radius);

// The glow of an oval outline of `size` (its stroke widened by `spread`,
// blurred by `blurRadius`), in full colour; the picture is the oval plus
// the blur on every side, its centre at the oval's centre.
QPixmap ovalGlow(QSizeF size, const QColor &color, qreal blurRadius, qreal spread,
                 qreal devicePixelRatio);

} // namespace vantrel::guandan_glow
