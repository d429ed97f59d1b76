/*
 * Defines the identity of a device row and paints it as a tile. buildDeviceTile() first reduces
 * the three kinds of row to one set of values (name, platform, emoji, texts, selectable), then
 * lays out avatar, text column and trailing mark from left to right. Clicks are not handled here:
 * the scene carries action numbers that the list interprets. Height is fixed, so text is elided
 * instead of wrapped.
 */
#include "presentation/widgets/device_tiles.h"

#include "presentation/kit/avatar_circle.h"
#include "presentation/widgets/device_labels.h"

#include <QFontMetricsF>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kPadding = 12;
constexpr qreal kAvatar = 44;
const QString kDot = u" \u00B7 "_s;

// The prefix keeps keys apart between kinds: one device id can occur as online, trusted and
// blocked, and each must be a different row.
QString kindName(DeviceRow::Kind kind)
{
    switch (kind) {
    case DeviceRow::Kind::online:
        return u"online:"_s;
    case DeviceRow::Kind::trusted:
        return u"trusted:"_s;
    case DeviceRow::Kind::blocked:
        return u"blocked:"_s;
    }
    return {};
}

struct TileText
{
    QString name;
    QString subtitle;
    QString status;
    QColor statusColor;
};

} // namespace

QString DeviceRow::id() const
{
    // The trusted record comes first because its online counterpart may be absent. With neither
    // record the id is empty.
    if (kind == Kind::trusted && trusted)
        return trusted->id;
    return device ? device->id : QString();
}

QString DeviceRow::key() const
{
    return kindName(kind) + id();
}

bool DeviceRow::sameAs(const DeviceRow &other) const
{
    // `revision` is left out on purpose: it marks repaints, and comparing it would make rows with
    // equal content look changed.
    return kind == other.kind && device == other.device && trusted == other.trusted &&
           selected == other.selected && unread == other.unread;
}

void addUnreadDot(Scene &scene, const QPointF &center)
{
    scene.circle(center, 5, Theme::unread(), Qt::white, 1.5);
}

QString trustedDeviceSubtitle(const TrustedDevice &trusted,
                              const std::optional<RemoteDevice> &online,
                              const TransferStrings &strings)
{
    const QString platform = platformLook(trusted.platform).label;
    if (online)
        return platform + kDot + deviceRouteLabel(*online, strings);
    // Both parts are needed: with an empty host or a port of 0 the address is dropped and the
    // platform stands alone.
    if (!trusted.host.isEmpty() && trusted.port > 0)
        return platform + kDot + trusted.host + u':' + QString::number(trusted.port);
    return platform;
}

Scene buildDeviceTile(const DeviceRow &row, qreal width, const TransferStrings &strings,
                      const QPixmap &picture)
{
    Scene scene;
    // One pixel is left free on each side, so a border drawn on the tile's edge is not cut off by
    // the row. At width 300 the tile runs from x = 1 to 299.
    const qreal tileWidth = width - 2;
    const QRectF tile(1, 0, tileWidth, kDeviceTileMinHeight);
    scene.box(tile, row.selected ? Theme::selectedFill() : Theme::surface(),
              row.selected ? Theme::selectedBorder() : Theme::border(), Theme::cardRadius);
    scene.focusRect = tile;

    // Who is shown, and how.
    QString name;
    QString platform;
    QString emoji;
    TileText text;
    bool selectable = false;
    // The record is tested along with the kind, so it is never read when missing. A row with no
    // record at all skips both branches and is drawn with an empty name and the fallback look.
    if (row.kind == DeviceRow::Kind::trusted && row.trusted) {
        name = row.trusted->name;
        platform = row.trusted->platform;
        emoji = row.trusted->avatarEmoji;
        text.subtitle = trustedDeviceSubtitle(*row.trusted, row.device, strings);
        text.status = row.device ? strings.online() : strings.offline();
        text.statusColor = row.device ? Theme::online() : Theme::mutedText();
        // A trusted device can be opened only through its live device, so an offline tile gets no
        // select hotspot.
        selectable = row.device.has_value();
    } else if (row.device) {
        name = row.device->name;
        platform = row.device->platform;
        emoji = row.device->avatarEmoji;
        if (row.kind == DeviceRow::Kind::online) {
            text.subtitle =
                platformLook(platform).label + kDot + deviceRouteLabel(*row.device, strings);
            selectable = true;
        } else {
            // A blocked tile shows the id where the others show platform and route. It is not
            // selectable; its one action is the trailing button.
            text.subtitle = row.device->id;
            text.status = strings.blocked();
            text.statusColor = Theme::error();
        }
    }
    const PlatformLook look = platformLook(platform);

    if (selectable) {
        SceneHotspot select;
        select.action = deviceSelect;
        select.rect = tile;
        select.tooltip = name;
        scene.hotspot(select);
    }

    AvatarSpec avatar;
    avatar.fill = look.color;
    avatar.icon = look.icon;
    if (showsAvatarEmoji(emoji))
        avatar.emoji = emoji.trimmed();
    // The online dot is for this kind alone; a trusted device that is online says so in its status
    // line instead.
    if (row.kind == DeviceRow::Kind::online) {
        avatar.picture = picture;
        avatar.onlineDot = true;
    }
    const QRectF circle(tile.left() + kPadding, (kDeviceTileMinHeight - kAvatar) / 2, kAvatar,
                        kAvatar);
    addAvatarCircle(scene, circle, avatar);

    const qreal trailing = 36;
    const qreal textX = circle.right() + kPadding;
    // What is left between avatar and trailing strip. At width 300 the circle ends at 57, the text
    // starts at 69 and is 299 - 12 - 36 - 69 = 182 wide, ending at 251 where the strip begins.
    const qreal textWidth = tile.right() - kPadding - trailing - textX;
    const QFont nameFont =
        Theme::font(TextStyle::body, row.selected ? QFont::DemiBold : QFont::Medium);
    const TextBlock nameBlock = TextBlock::elided(name, nameFont, textWidth);
    const TextBlock subtitle =
        TextBlock::elided(text.subtitle, Theme::font(TextStyle::small), textWidth);
    // The gaps added here (2 below the name, 3 above the status) must equal those used when
    // drawing below, or the column is no longer centred.
    qreal textHeight = nameBlock.size.height() + 2 + subtitle.size.height();
    TextBlock status;
    if (!text.status.isEmpty()) {
        // The 12 pixels taken off are the indent of the status text, which makes room for its
        // 7-pixel dot and a gap of 5.
        status = TextBlock::elided(text.status, Theme::font(TextStyle::caption, QFont::Bold),
                                   textWidth - 12);
        textHeight += 3 + status.size.height();
    }
    // Centres the column: lines of 20 and 16 make 38 with their gap, so the name starts at y = 15.
    // A status line of 14 raises the total to 55 and the start to 6.5.
    qreal y = (kDeviceTileMinHeight - textHeight) / 2;
    scene.text(QPointF(textX, y), nameBlock, Theme::text());
    y += nameBlock.size.height() + 2;
    scene.text(QPointF(textX, y), subtitle, Theme::mutedText());
    y += subtitle.size.height();
    if (!text.status.isEmpty()) {
        y += 3;
        scene.circle(QPointF(textX + 3.5, y + status.size.height() / 2), 3.5, text.statusColor);
        scene.text(QPointF(textX + 12, y), status, text.statusColor);
    }

    // The middle of the trailing strip, x = 269 at width 300. The check, dot, bubble or button is
    // centred on it.
    const QPointF trailingCenter(tile.right() - kPadding - trailing / 2, kDeviceTileMinHeight / 2);
    switch (row.kind) {
    case DeviceRow::Kind::online:
        // Selection wins over unread: a selected device shows the check mark even if its row is
        // marked unread.
        if (row.selected)
            scene.icon(QRectF(trailingCenter - QPointF(10, 10), QSizeF(20, 20)),
                       IconKind::checkCircle, Theme::brand());
        else if (row.unread)
            addUnreadDot(scene, trailingCenter);
        else
            scene.icon(QRectF(trailingCenter - QPointF(10, 10), QSizeF(20, 20)),
                       IconKind::chatBubble, Theme::brand());
        break;
    case DeviceRow::Kind::trusted:
    case DeviceRow::Kind::blocked: {
        SceneButton button;
        const bool trusted = row.kind == DeviceRow::Kind::trusted;
        button.action = trusted ? deviceRemoveTrust : deviceUnblock;
        button.icon = trusted ? IconKind::trash : IconKind::undo;
        button.label = trusted ? strings.removeTrustedDevice() : strings.unblockDevice();
        button.tooltip = button.label;
        button.style = SceneButtonStyle::icon;
        button.iconSize = 20;
        // Asked for after the style, icon and icon size are set, so that the size used for
        // centring belongs to the finished button.
        const QSizeF size = button.size();
        scene.button(trailingCenter - QPointF(size.width(), size.height()) / 2, button);
        break;
    }
    }
    // The spacing belongs to the row, giving 76 pixels per device, while the box, hotspot and
    // focus rectangle cover just the upper 68.
    scene.size = QSizeF(width, kDeviceTileMinHeight + kDeviceTileSpacing);
    return scene;
}

} // namespace vantrel
