/*
 * Turns people and devices into painted rows for dialogs and settings. The member, trusted and
 * blocked lists map their entries to PeopleRow values and share buildPeopleScene for the layout,
 * while the create-group tile and notice paint their own scenes. Each widget's apply stores its
 * input and refits, and buildScene reads what was stored. A row's button carries its index in the
 * action number, which the tap handler looks up in the stored list. For a group, groupMemberRows
 * first merges the group's record with fresher device data.
 */
#include "presentation/dashboard/people_lists.h"

#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/theme.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr qreal kPeopleRowHeight = 56;
constexpr qreal kPeopleListMaxHeight = 320;
// Action number of the first row's button. Row i uses 100 + i, and the tap handlers subtract the
// base again, so both sides have to use this constant.
const int kPeopleRowBase = 100;

// Rows of a list: an avatar, a title over a subtitle, an optional trailing
// button; dividers between; the text when empty.
struct PeopleRow
{
    AvatarSpec avatar;
    QString title;
    QString subtitle;
    // Takes precedence: when a button is set, the badge is not drawn.
    std::optional<SceneButton> trailing;
    // A mark instead of a button: its text and colour.
    QString badge;
    QColor badgeColor;
    // Short text in a pill right after the title; empty means no pill.
    QString tag;
};

// Each row reserves its right-hand side first and gives the remaining width to the text. Dividers
// add 1 between rows but not after the last, so three rows are 3 * 56 + 2 = 170 high.
Scene buildPeopleScene(const QList<PeopleRow> &rows, qreal width, const QString &emptyText)
{
    Scene scene;
    if (rows.isEmpty()) {
        const qreal h = addWrapped(scene, QPointF(0, Theme::spaceS), width, emptyText,
                                   Theme::font(TextStyle::body), Theme::mutedText());
        scene.size = QSizeF(width, h + 2 * Theme::spaceS);
        return scene;
    }
    qreal y = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PeopleRow &row = rows[i];
        if (i > 0) {
            scene.box(QRectF(0, y, width, 1), Theme::border());
            y += 1;
        }
        const qreal centerY = y + kPeopleRowHeight / 2;
        addAvatarCircle(scene, QRectF(Theme::spaceS, centerY - 18, 36, 36), row.avatar);
        // Right limit of the free space; it moves left past the button or badge and then bounds
        // the text.
        qreal right = width - Theme::spaceS;
        if (row.trailing) {
            const QSizeF size = row.trailing->size();
            right -= size.width();
            scene.button(QPointF(right, centerY - size.height() / 2), *row.trailing);
            right -= Theme::spaceS;
        } else if (!row.badge.isEmpty()) {
            const QFont font = Theme::font(TextStyle::small, QFont::DemiBold);
            const qreal w = QFontMetricsF(font).horizontalAdvance(row.badge) + 4;
            right -= w;
            scene.label(QRectF(right, centerY - 9, w, 18), row.badge, font, row.badgeColor);
            // The dot covers 12 to 4 units left of the badge text; the 16 taken off below holds it
            // with 4 to spare.
            scene.circle(QPointF(right - 8, centerY), 4, row.badgeColor);
            right -= 16 + Theme::spaceS;
        }
        const qreal left = Theme::spaceS + 36 + Theme::spaceM;
        // The floor of 10 keeps the width positive when the button or badge leaves no room.
        qreal textWidth = std::max<qreal>(right - left, 10);
        const QFont titleFont = Theme::font(TextStyle::label, QFont::Bold);
        qreal titleWidth = textWidth;
        const QFont tagFont = Theme::font(TextStyle::caption, QFont::Bold);
        const qreal tagWidth =
            row.tag.isEmpty() ? 0 : QFontMetricsF(tagFont).horizontalAdvance(row.tag) + 12;
        // The tag's width comes off the title, so a long name is elided and the tag stays whole.
        // With 200 for text and a tag of 60, the title gets at most 134.
        if (tagWidth > 0)
            titleWidth = std::max<qreal>(textWidth - tagWidth - 6, 10);
        const TextBlock title = TextBlock::elided(row.title, titleFont, titleWidth);
        scene.text(QPointF(left, centerY - 19), title, Theme::text());
        if (tagWidth > 0) {
            // Placed after the width the title really takes, not its maximum, so the tag sits
            // close to a short name.
            const QRectF tag(left + title.size.width() + 6, centerY - 18, tagWidth, 18);
            scene.box(tag, Theme::brandTint(0.1), QColor(), 9);
            scene.label(tag, row.tag, tagFont, Theme::brand(), Qt::AlignCenter);
        }
        addLine(scene, QPointF(left, centerY + 2), textWidth, row.subtitle,
                Theme::font(TextStyle::small), Theme::mutedText());
        y += kPeopleRowHeight;
    }
    scene.size = QSizeF(width, y);
    return scene;
}

// Sets both the emoji and the icon, so the icon is there when no emoji is. Trimming makes an emoji
// of blanks count as empty.
AvatarSpec iconAvatar(const QString &emoji, IconKind icon)
{
    AvatarSpec avatar;
    avatar.fill = Theme::brand();
    avatar.emoji = emoji.trimmed();
    avatar.icon = icon;
    return avatar;
}

void fitToList(QWidget *list, qreal maxHeight)
{
    list->setMaximumHeight(int(maxHeight));
}

} // namespace

// Starts from the emoji and icon avatar and adds the picture on top, so the fallbacks are in place
// when the image cannot be read.
AvatarSpec avatarFor(const std::optional<QString> &imagePath, const QString &emoji, IconKind icon,
                     int side, qreal devicePixelRatio)
{
    AvatarSpec avatar = iconAvatar(emoji, icon);
    const QString path = imagePath.value_or(QString()).trimmed();
    if (!path.isEmpty()) {
        QImageReader reader(path);
        // Applies the orientation stored in the image's metadata; without it, some photos would
        // appear rotated.
        reader.setAutoTransform(true);
        // Cropped in device pixels to stay sharp on dense screens: a side of 40 at a ratio of 1.5
        // asks for 60.
        avatar.picture = squareCrop(reader.read(), int(side * devicePixelRatio));
    }
    return avatar;
}

QString memberDetailText(const QString &host, const QString &platform, int port)
{
    QString text = platformDisplayName(platform);
    // A host without a port, or a port without a host, is left out, and just the platform name
    // remains.
    if (!host.isEmpty() && port > 0)
        text += u" \u00B7 "_s + host + u':' + QString::number(port);
    return text;
}

// Gives one row per member, in the group's own order. Each row starts as the group's record, and
// values from a fresher source replace it where they are filled in.
QList<GroupMemberRow> groupMemberRows(const GroupConversation &group,
                                      const GroupMemberSources &sources)
{
    // Indexed by id for the lookups below. If an id occurs twice in the input, the later entry
    // replaces the earlier one.
    QHash<QString, RemoteDevice> online;
    for (const RemoteDevice &device : sources.onlineDevices)
        online.insert(device.id, device);
    QHash<QString, TrustedDevice> trusted;
    for (const TrustedDevice &device : sources.trustedDevices)
        trusted.insert(device.id, device);
    // Falls back to the stored value when the live one is empty or only blanks, so an incomplete
    // announcement does not erase a known name.
    const auto pick = [](const QString &live, const QString &stored) {
        return live.trimmed().isEmpty() ? stored : live;
    };
    QList<GroupMemberRow> rows;
    for (const GroupMember &member : group.members) {
        // Filled by position, so the order has to match the fields of GroupMemberRow; the last two
        // are isLocal and isOnline.
        GroupMemberRow row{member.name,        member.platform, member.host, member.port,
                           member.avatarEmoji, false,           false};
        const auto device = online.constFind(member.id);
        const auto known = trusted.constFind(member.id);
        // The order of the branches is the priority: this device, then an online device, then a
        // trusted one. An id found in several sources takes values from the first match only. Host
        // and port are refreshed only in the online branch; the others keep those of the group's
        // record.
        if (sources.localIdentity && sources.localIdentity->id == member.id) {
            row.isLocal = true;
            row.name = pick(sources.localIdentity->name, row.name);
            row.platform = pick(sources.localIdentity->platform, row.platform);
            row.emoji = pick(sources.localIdentity->avatarEmoji, row.emoji);
        } else if (device != online.constEnd()) {
            row.isOnline = true;
            row.name = pick(device->name, row.name);
            row.platform = pick(device->platform, row.platform);
            row.host = pick(device->host, row.host);
            // Zero or less means no usable port, so the recorded one stays.
            row.port = device->port > 0 ? device->port : row.port;
            row.emoji = pick(device->avatarEmoji, row.emoji);
        } else if (known != trusted.constEnd()) {
            // Offline: what it said of itself when last seen.
            row.name = pick(known->name, row.name);
            row.platform = pick(known->platform, row.platform);
            row.emoji = pick(known->avatarEmoji, row.emoji);
        }
        // The branch for this device sets only isLocal; here it counts as online too.
        row.isOnline = row.isOnline || row.isLocal;
        rows.append(row);
    }
    return rows;
}

GroupMembersList::GroupMembersList(QWidget *parent) : FittedSceneWidget(parent) {}

void GroupMembersList::apply(QList<GroupMemberRow> rows, TransferLanguage language)
{
    _rows = std::move(rows);
    _language = language;
    refit();
}

Scene GroupMembersList::buildScene(int width) const
{
    const TransferStrings strings(_language);
    QList<PeopleRow> rows;
    for (const GroupMemberRow &member : _rows) {
        PeopleRow row;
        row.avatar = iconAvatar(member.emoji, platformIcon(member.platform));
        row.title = member.name;
        row.subtitle = memberDetailText(member.host, member.platform, member.port);
        row.tag = member.isLocal ? strings.thisDevice() : QString();
        // Every row gets a badge and no trailing button, so the online state is always drawn.
        row.badge = member.isOnline ? strings.online() : strings.offline();
        row.badgeColor = member.isOnline ? Theme::online() : Theme::mutedText();
        rows.append(row);
    }
    return buildPeopleScene(rows, width, QString());
}

// The rows are worked out once, here. Later changes to the group or its sources do not reach an
// open dialog unless the list is given new rows.
GroupMembersDialog::GroupMembersDialog(const GroupConversation &group,
                                       const GroupMemberSources &sources, TransferLanguage language,
                                       QWidget *parent)
    : QDialog(parent), _list(new GroupMembersList)
{
    const TransferStrings strings(language);
    setWindowTitle(strings.groupMembers());
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(strings.groupMembers(), this);
    title->setFont(Theme::font(TextStyle::title));
    column->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the list, which was created without a parent.
    scroll->setWidget(_list);
    scroll->setFixedWidth(420);
    scroll->setMaximumHeight(420);
    _list->apply(groupMemberRows(group, sources), language);
    // Asked after apply, since the height depends on the rows. Two rows need 113 and the area gets
    // that minimum; eight need 455, so it stops at 420 and scrolls.
    scroll->setMinimumHeight(std::min(420, _list->heightForWidth(420)));
    column->addWidget(scroll);
    auto *close = makePushButton(strings.close(), IconKind::none, SceneButtonStyle::filled, this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
}

TrustedDevicesList::TrustedDevicesList(QWidget *parent) : FittedSceneWidget(parent)
{
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        const int index = action - kPeopleRowBase;
        // Ignores an action outside the current list, such as one from a row that is gone. Action
        // 102 means index 2, and the callback receives that device's id rather than the index.
        if (index >= 0 && index < _devices.size() && _onRemove)
            _onRemove(_devices[index].id);
    });
}

void TrustedDevicesList::apply(QList<TrustedDevice> devices, TransferLanguage language,
                               std::function<void(const QString &)> onRemove)
{
    _devices = std::move(devices);
    _language = language;
    _onRemove = std::move(onRemove);
    refit();
    fitToList(this, kPeopleListMaxHeight);
}

Scene TrustedDevicesList::buildScene(int width) const
{
    const TransferStrings strings(_language);
    QList<PeopleRow> rows;
    for (qsizetype i = 0; i < _devices.size(); ++i) {
        const TrustedDevice &device = _devices[i];
        PeopleRow row;
        row.avatar = iconAvatar(device.avatarEmoji, platformIcon(device.platform));
        row.title = device.name;
        // The stored platform text as it is.
        row.subtitle = !device.host.isEmpty() && device.port > 0
                           ? device.platform + u" \u00B7 "_s + device.host + u':' +
                                 QString::number(device.port)
                           : device.platform;
        SceneButton remove;
        // The index has to be the position in _devices, because the tap handler looks it up there.
        // Sorting or filtering the rows here alone would remove the wrong device.
        remove.action = kPeopleRowBase + int(i);
        remove.label = strings.removeTrustedDevice();
        remove.style = SceneButtonStyle::text;
        remove.compact = true;
        row.trailing = remove;
        rows.append(row);
    }
    return buildPeopleScene(rows, width, strings.noTrustedDevices());
}

BlockedDevicesList::BlockedDevicesList(QWidget *parent) : FittedSceneWidget(parent)
{
    connect(this, &SceneWidget::actionTriggered, this, [this](int action) {
        const int index = action - kPeopleRowBase;
        // Same scheme as the trusted list: the base is subtracted and the range checked before the
        // id is passed on.
        if (index >= 0 && index < _devices.size() && _onUnblock)
            _onUnblock(_devices[index].id);
    });
}

void BlockedDevicesList::apply(QList<RemoteDevice> devices, TransferLanguage language,
                               std::function<void(const QString &)> onUnblock)
{
    _devices = std::move(devices);
    _language = language;
    _onUnblock = std::move(onUnblock);
    refit();
    fitToList(this, kPeopleListMaxHeight);
}

Scene BlockedDevicesList::buildScene(int width) const
{
    const TransferStrings strings(_language);
    QList<PeopleRow> rows;
    for (qsizetype i = 0; i < _devices.size(); ++i) {
        PeopleRow row;
        // No emoji is given, so the block icon is shown; the next line replaces the brand fill
        // with the error colour.
        row.avatar = iconAvatar(QString(), IconKind::block);
        row.avatar.fill = Theme::error();
        row.title = _devices[i].name;
        // The id keeps two blocked devices with the same name apart.
        row.subtitle = _devices[i].id;
        SceneButton unblock;
        unblock.action = kPeopleRowBase + int(i);
        unblock.label = strings.unblockDevice();
        unblock.style = SceneButtonStyle::text;
        unblock.compact = true;
        row.trailing = unblock;
        rows.append(row);
    }
    return buildPeopleScene(rows, width, strings.noBlockedDevices());
}

CreateGroupMemberTile::CreateGroupMemberTile(QWidget *parent) : FittedSceneWidget(parent)
{
    // The tile has a single hotspot, so the action number is not needed. The tap only reports the
    // opposite of _selected; the tile itself changes when apply is called with the new value,
    // which lets the owner refuse it.
    connect(this, &SceneWidget::actionTriggered, this, [this](int) {
        if (_enabled && _onChanged)
            _onChanged(!_selected);
    });
}

void CreateGroupMemberTile::apply(const RemoteDevice &device, bool selected, bool enabled,
                                  std::function<void(bool)> onChanged)
{
    _device = device;
    _selected = selected;
    _enabled = enabled;
    _onChanged = std::move(onChanged);
    refit();
}

Scene CreateGroupMemberTile::buildScene(int width) const
{
    Scene scene;
    const QRectF tile(0, 0, width, 60);
    // Painted before the rest so that the highlight lies beneath the avatar and text.
    if (_selected)
        scene.box(tile, Theme::brandTint(0.08), Theme::brandTint(0.3), Theme::tileRadius);
    addAvatarCircle(scene, QRectF(Theme::spaceS, 10, 40, 40),
                    iconAvatar(_device.avatarEmoji, platformIcon(_device.platform)));
    const qreal left = Theme::spaceS + 40 + Theme::spaceM;
    // The checkbox begins at width - 34, so taking off 44 leaves a gap of 10. At width 300 the
    // text ends at 256 and the box spans 266 to 286.
    const qreal textWidth = std::max<qreal>(width - left - 44, 10);
    addLine(scene, QPointF(left, 11), textWidth, _device.name,
            Theme::font(TextStyle::label, QFont::Bold), Theme::text());
    addLine(scene, QPointF(left, 31), textWidth, dashboardRouteLabel(_device),
            Theme::font(TextStyle::small), Theme::mutedText());
    const QRectF box(width - 34, 20, 20, 20);
    scene.box(box, _selected ? Theme::brand() : Theme::surface(),
              _enabled ? Theme::brand() : Theme::disabledText(), 4);
    if (_selected)
        scene.icon(box.adjusted(2, 2, -2, -2), IconKind::check, Theme::onBrand());
    // The whole tile takes the tap, not just the checkbox. The enabled flag is passed here and
    // checked again in the tap handler.
    addRowHotspot(scene, 1, tile, _device.name, _enabled);
    scene.size = tile.size();
    return scene;
}

CreateGroupNotice::CreateGroupNotice(QWidget *parent) : FittedSceneWidget(parent) {}

void CreateGroupNotice::apply(const QString &text, bool isError)
{
    _text = text;
    _isError = isError;
    refit();
}

Scene CreateGroupNotice::buildScene(int width) const
{
    Scene scene;
    const QColor ink = _isError ? Theme::onErrorContainer() : Theme::mutedText();
    // Measured before anything is drawn, because the background comes first and needs the height.
    // The 48 is 40 on the left for the icon and 8 on the right; the text drawn below subtracts the
    // same amount, and the two have to change together or the box no longer fits the text.
    const qreal textHeight =
        TextBlock::wrapped(_text, Theme::font(TextStyle::small), std::max<qreal>(width - 48, 10))
            .size.height();
    const qreal height = std::max<qreal>(textHeight, 20) + 2 * Theme::spaceM;
    scene.box(QRectF(0, 0, width, height),
              _isError ? Theme::errorContainer() : Theme::mutedSurface(),
              _isError ? Theme::error() : Theme::border(), Theme::tileRadius);
    scene.icon(QRectF(Theme::spaceM, Theme::spaceM, 20, 20),
               _isError ? IconKind::errorOutline : IconKind::info,
               _isError ? Theme::error() : Theme::mutedText());
    addWrapped(scene, QPointF(40, Theme::spaceM), width - 48, _text, Theme::font(TextStyle::small),
               ink);
    scene.size = QSizeF(width, height);
    return scene;
}

} // namespace vantrel
