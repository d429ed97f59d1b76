/*
 * Maps each call icon to an icon name and has the shared tinted icon cache draw it in the wanted
 * colour. Both public functions go through the same name lookup, so a button and a menu entry with
 * the same icon show the same picture.
 */
#include "presentation/dashboard/calls/call_icons.h"

#include "presentation/kit/icons.h"
#include "presentation/kit/tinted_icon_cache.h"

namespace vantrel {

namespace {

// A new CallIcon needs its case here, or it ends with the empty name at the bottom.
QString callIconName(CallIcon icon)
{
    switch (icon) {
    // These four take their names from the kit's own icon kinds, so a renamed kit icon is followed
    // here; the others are named directly.
    case CallIcon::mic:
        return iconName(IconKind::mic);
    case CallIcon::handset:
        return iconName(IconKind::call);
    case CallIcon::videocam:
        return iconName(IconKind::videocam);
    case CallIcon::close:
        return iconName(IconKind::close);
    case CallIcon::micOff:
        return QStringLiteral("mic_off");
    case CallIcon::speaker:
        return QStringLiteral("speaker");
    case CallIcon::videocamOff:
        return QStringLiteral("videocam_off");
    case CallIcon::moreDots:
        return QStringLiteral("more_vert");
    case CallIcon::hangUp:
        return QStringLiteral("hang_up");
    case CallIcon::paperclip:
        return QStringLiteral("paperclip");
    case CallIcon::cameraSwitch:
        return QStringLiteral("camera_switch");
    case CallIcon::screenShare:
        return QStringLiteral("screen_share");
    case CallIcon::stopScreenShare:
        return QStringLiteral("stop_screen_share");
    case CallIcon::pictureInPicture:
        return QStringLiteral("picture_in_picture");
    case CallIcon::fullscreen:
        return QStringLiteral("fullscreen");
    case CallIcon::fullscreenExit:
        return QStringLiteral("fullscreen_exit");
    case CallIcon::openInFull:
        return QStringLiteral("open_in_full");
    }
    return {};
}

} // namespace

// For widgets that paint themselves, such as the call buttons.
void paintCallIcon(QPainter &painter, CallIcon icon, const QRectF &rect, const QColor &color)
{
    TintedIconCache::instance().paint(painter, callIconName(icon), rect, color);
}

// For places that want a QIcon, such as the actions of the "more" menu.
QIcon makeCallIcon(CallIcon icon, const QColor &color, int size)
{
    return TintedIconCache::instance().icon(callIconName(icon), color, size);
}

} // namespace vantrel
