/*
 * Turns an icon kind into a drawing in a given colour, either painted straight away or wrapped as
 * a QIcon. Both ways first look up the kind's resource name and then hand it to the shared icon
 * cache with the colour. The kind for no icon is stopped before the cache, so an empty name is not
 * looked up for it.
 */
#include "presentation/kit/icons.h"

#include "presentation/kit/tinted_icon_cache.h"

#include <QList>

#include <utility>

namespace vantrel {

namespace {

// The resource name of each icon (assets/icons/<name>.svg).
constexpr std::pair<IconKind, QStringView> iconNames[] = {
    {IconKind::add, u"add"},
    {IconKind::shield, u"shield"},
    {IconKind::speed, u"speed"},
    {IconKind::mic, u"mic"},
    {IconKind::soundWave, u"sound_wave"},
    {IconKind::smile, u"smile"},
    {IconKind::gamepad, u"gamepad"},
    {IconKind::arrowUp, u"arrow_up"},
    {IconKind::lines, u"lines"},
    {IconKind::link, u"link"},
    {IconKind::check, u"check"},
    {IconKind::checkCircle, u"check_circle"},
    {IconKind::errorOutline, u"error_outline"},
    {IconKind::file, u"file"},
    {IconKind::folder, u"folder"},
    {IconKind::folderOpen, u"folder_open"},
    {IconKind::image, u"image"},
    {IconKind::brokenImage, u"broken_image"},
    {IconKind::videocam, u"videocam"},
    {IconKind::screen, u"screen"},
    {IconKind::copy, u"copy"},
    {IconKind::eye, u"eye"},
    {IconKind::editNote, u"edit_note"},
    {IconKind::edit, u"edit"},
    {IconKind::openInNew, u"open_in_new"},
    {IconKind::play, u"play"},
    {IconKind::pause, u"pause"},
    {IconKind::saveAlt, u"save_alt"},
    {IconKind::launch, u"launch"},
    {IconKind::trash, u"trash"},
    {IconKind::extension, u"extension"},
    {IconKind::timerOff, u"timer_off"},
    {IconKind::chatUnread, u"chat_unread"},
    {IconKind::chatBubble, u"chat_bubble"},
    {IconKind::sync, u"sync"},
    {IconKind::info, u"info"},
    {IconKind::close, u"close"},
    {IconKind::replay, u"replay"},
    {IconKind::parcel, u"parcel"},
    {IconKind::wifiFind, u"wifi_find"},
    {IconKind::radar, u"radar"},
    {IconKind::location, u"location"},
    {IconKind::android, u"android"},
    {IconKind::phone, u"phone"},
    {IconKind::laptop, u"laptop"},
    {IconKind::desktop, u"desktop"},
    {IconKind::computer, u"computer"},
    {IconKind::globe, u"globe"},
    {IconKind::devices, u"devices"},
    {IconKind::upload, u"upload"},
    {IconKind::qr, u"qr"},
    {IconKind::personSearch, u"person_search"},
    {IconKind::hotspot, u"hotspot"},
    {IconKind::refresh, u"refresh"},
    {IconKind::verifiedUser, u"verified_user"},
    {IconKind::block, u"block"},
    {IconKind::undo, u"undo"},
    {IconKind::note, u"note"},
    {IconKind::folderChoose, u"folder_choose"},
    {IconKind::rotateLeft, u"rotate_left"},
    {IconKind::rotateRight, u"rotate_right"},
    {IconKind::chevronLeft, u"chevron_left"},
    {IconKind::chevronRight, u"chevron_right"},
    {IconKind::move, u"move"},
    {IconKind::draw, u"draw"},
    {IconKind::zoomIn, u"zoom_in"},
    {IconKind::zoomOut, u"zoom_out"},
    {IconKind::zoomReset, u"zoom_reset"},
    {IconKind::clearAll, u"clear_all"},
    {IconKind::arrowTool, u"arrow_tool"},
    {IconKind::rectangleTool, u"rectangle_tool"},
    {IconKind::ovalTool, u"oval_tool"},
    {IconKind::textTool, u"text_tool"},
    {IconKind::lineWeight, u"line_weight"},
    {IconKind::send, u"send"},
    {IconKind::group, u"group"},
    {IconKind::groupAdd, u"group_add"},
    {IconKind::cloudOff, u"cloud_off"},
    {IconKind::schedule, u"schedule"},
    {IconKind::settings, u"settings"},
    {IconKind::download, u"download"},
    {IconKind::call, u"call"},
    {IconKind::person, u"person"},
    {IconKind::personRemove, u"person_remove"},
    {IconKind::arrowBack, u"arrow_back"},
    {IconKind::search, u"search"},
    {IconKind::searchOff, u"search_off"},
    {IconKind::moreHoriz, u"more_horiz"},
    {IconKind::expandMore, u"expand_more"},
    {IconKind::expandLess, u"expand_less"},
    {IconKind::tune, u"tune"},
    {IconKind::archive, u"archive"},
    {IconKind::pdf, u"pdf"},
    {IconKind::audioFile, u"audio_file"},
    {IconKind::warning, u"warning"},
    {IconKind::moon, u"moon"},
    {IconKind::eyeOff, u"eye_off"},
};

} // namespace

// Looks the name up by the kind's number in a list that is built from the pairs on the first call
// and kept. The order of the pairs doesn't matter, since each name goes to the slot of its own
// enum value: add is 1, so "add" lands in slot 1.
QString iconName(IconKind kind)
{
    static const QList<QString> names = [] {
        QList<QString> table;
        for (const auto &[kind, name] : iconNames) {
            const auto index = qsizetype(kind);
            // Grows the list just far enough for the slot: the first pair, add, makes an empty
            // list two long. Slot 0 belongs to none, which has no pair, and so stays an empty
            // string. A kind missing from the pairs leaves the same kind of gap.
            if (table.size() <= index)
                table.resize(index + 1);
            table[index] = name.toString();
        }
        return table;
    }();
    // value() gives an empty string for an index past the end, where indexing with [] would be out
    // of bounds. This covers a kind appended to the enum without a pair.
    return names.value(qsizetype(kind));
}

void paintIcon(QPainter &painter, IconKind kind, const QRectF &rect, const QColor &color)
{
    // For none the painter is left untouched, so callers can pass an optional icon without
    // checking it.
    if (kind != IconKind::none)
        TintedIconCache::instance().paint(painter, iconName(kind), rect, color);
}

QIcon makeIcon(IconKind kind, const QColor &color, int size)
{
    // A null QIcon takes the icon off a button. setButtonBusy relies on this to clear its ring
    // from a button that has no icon of its own.
    if (kind == IconKind::none)
        return {};
    // The fixed grey equals the #A0A7B1 that stylePushButton gives a disabled label; change both
    // together, or icon and label will differ.
    return TintedIconCache::instance().icon(iconName(kind), color, size, QColor(0xA0, 0xA7, 0xB1));
}

} // namespace vantrel
