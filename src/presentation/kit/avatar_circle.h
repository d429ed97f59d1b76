// The round avatar of a device: a coloured circle holding an emoji, an icon or
// a picture, with an optional online dot on its lower right edge.
#pragma once

#include "presentation/kit/painted_scene.h"

namespace vantrel {

struct AvatarSpec
{
    QColor fill;
    // Shown when not empty and no picture is given.
    QString emoji;
    // Shown when neither picture nor emoji is given.
    IconKind icon = IconKind::none;
    // Shown cropped to the circle when not null.
    QPixmap picture;
    bool onlineDot = false;
};

// Adds the avatar to the scene inside `circle` (a square).
void addAvatarCircle(Scene &scene, const QRectF &circle, const AvatarSpec &avatar);

// The largest centred square of the picture, scaled to `side` device pixels.
QPixmap squareCrop(const QImage &image, int side);

} // namespace vantrel
