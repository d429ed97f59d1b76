/*
 * Draws a round avatar in layers, with the filled disc first, then a picture, emoji or icon in
 * that order of preference, and the online dot last so that it stays on top. A separate helper
 * cuts images to centred squares.
 */
#include "presentation/kit/avatar_circle.h"

using namespace Qt::StringLiterals;

namespace vantrel {

void addAvatarCircle(Scene &scene, const QRectF &circle, const AvatarSpec &avatar)
{
    const qreal radius = circle.width() / 2;
    scene.circle(circle.center(), radius, avatar.fill);
    if (!avatar.picture.isNull()) {
        scene.pixmap(circle, avatar.picture, radius);
    } else if (!avatar.emoji.isEmpty()) {
        QFont font = Theme::font(TextStyle::body);
        font.setFamilies({u"Noto Color Emoji"_s, font.family()});
        // Scales with the circle: a width of 44 gives 20-pixel text.
        font.setPixelSize(int(std::round(circle.width() * 20 / 44)));
        scene.label(circle, avatar.emoji, font, Qt::white, Qt::AlignCenter);
    } else {
        const qreal side = circle.width() * 21 / 44;
        scene.icon(QRectF(circle.center() - QPointF(side, side) / 2, QSizeF(side, side)),
                   avatar.icon, Qt::white);
    }
    if (avatar.onlineDot) {
        // A 12-px dot with a 2-px white ring, on the circle's lower right edge.
        const qreal offset = radius * 0.7071;
        // 0.7071 is the cosine of 45 degrees, which puts the dot's centre on the rim.
        scene.circle(circle.center() + QPointF(offset, offset), 6, Theme::online(), Qt::white, 2);
    }
}

QPixmap squareCrop(const QImage &image, int side)
{
    if (image.isNull())
        return {};
    // A 300 by 200 image keeps its middle 200 by 200, starting at x 50, so scaling does not
    // distort it.
    const int edge = std::min(image.width(), image.height());
    const QImage square =
        image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
    return QPixmap::fromImage(
        square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace vantrel
