/*
 * Builds, places and paints the game hub. GameHomeScreen keeps a model and the current layout, and
 * rebuild() turns them into one scrolled page: HubLoading without a snapshot, HubContent with one.
 * Children are placed by hand: resizeEvent() gives HubContent::place() a width, place() asks the
 * children for their heights at that width, and the height it returns sizes the page. Cards paint
 * their cover and much of their text themselves, while child buttons on top run the callbacks. A
 * new layout or a changed model replaces the whole page; a resize within one layout only places it
 * again.
 */
#include "presentation/gamehub/game_home_screen.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/kit/wrapping_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The hub's own dark look.
const QColor pageColor = QColor::fromRgba(0xFF0E1116);
const QColor panelColor = QColor::fromRgba(0xFF1A1F27);
const QColor panelBorder = QColor::fromRgba(0xFF2A313C);
const QColor accentColor = QColor::fromRgba(0xFFF2C14E);
const QColor onAccent = QColor::fromRgba(0xFF1B1405);
const QColor mutedInk = QColor::fromRgba(0xFF9AA4B2);
const QColor greyPill = QColor::fromRgba(0xFF4B5563);
const QColor liveDot = QColor::fromRgba(0xFF22C55E);
const std::array<QColor, 4> avatarColors = {
    QColor::fromRgba(0xFF5B8DEF), QColor::fromRgba(0xFFEF6B5B), QColor::fromRgba(0xFF34B37A),
    QColor::fromRgba(0xFFB07CE8)};

// The face comes from the theme's body font. The size is in pixels because the cards place their
// lines by fixed pixel steps.
QFont hubFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = Theme::font(TextStyle::body);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Covers come from the resources; a missing one draws a plain panel.
const QPixmap &coverPixmap(const QString &asset)
{
    // Missing covers are kept too, as null pixmaps, so a resource is looked up once per asset. The
    // reference handed out points into the hash, and a later insertion may move its entries, so
    // use it before asking for another cover.
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(asset);
    if (it == cache.end())
        it = cache.insert(asset, QPixmap(GameHomeScreen::coverResourceFor(asset)));
    return *it;
}

// Draws, from the back: the cover or a plain gradient with a faint gamepad, the dark shade, then a
// thin border. restore() drops the rounded clip, but the pen and brush set for the border stay on
// the painter, so callers set their own afterwards.
void paintCover(QPainter &painter, const QRectF &rect, const QString &asset, qreal radius)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.setClipPath(clip);
    const QPixmap &cover = coverPixmap(asset);
    if (cover.isNull()) {
        QLinearGradient plain(rect.topLeft(), rect.bottomRight());
        plain.setColorAt(0, QColor::fromRgba(0xFF27303D));
        plain.setColorAt(1, QColor::fromRgba(0xFF161B22));
        painter.fillRect(rect, plain);
        const qreal side = std::min(rect.height() * 0.4, 96.0);
        paintIcon(painter, IconKind::gamepad,
                  QRectF(rect.center().x() - side / 2, rect.top() + rect.height() * 0.28 - side / 2,
                         side, side),
                  QColor(255, 255, 255, 22));
    } else {
        // Cropped to fill the card.
        const QSizeF scaled =
            QSizeF(cover.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        // The scaled size covers the card in both directions and is centred on it; the clip cuts
        // what hangs over. An 800 by 600 cover on a 600 by 300 card scales to 600 by 450, so 75
        // pixels are lost above and 75 below.
        const QRectF target(rect.center().x() - scaled.width() / 2,
                            rect.center().y() - scaled.height() / 2, scaled.width(),
                            scaled.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, cover, QRectF(cover.rect()));
    }
    // Darkest at the bottom, where the cards write their titles and details: alpha runs from 40 of
    // 255 at the top through 90 at 45 % of the height to 215, so white text stays legible on a
    // bright cover.
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 40));
    shade.setColorAt(0.45, QColor(0, 0, 0, 90));
    shade.setColorAt(1, QColor(0, 0, 0, 215));
    painter.fillRect(rect, shade);
    painter.restore();
    painter.setPen(QPen(panelBorder, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// A small rounded label in the accent colour.
qreal paintBadge(QPainter &painter, QPointF at, const QString &text, IconKind icon)
{
    // The returned width lets the caller put another badge beside this one. Text 40 wide with an
    // icon gives 40 + 16 + 18 = 74: 8 at either end, 14 for the icon and 4 between it and the
    // text. The painter's font, pen and brush are left changed.
    const QFont font = hubFont(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const qreal iconSide = icon == IconKind::none ? 0 : 14;
    const qreal width = metrics.horizontalAdvance(text) + 16 + (iconSide > 0 ? iconSide + 4 : 0);
    const QRectF box(at, QSizeF(width, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(box, 12, 12);
    qreal x = box.left() + 8;
    if (iconSide > 0) {
        paintIcon(painter, icon, QRectF(x, box.top() + 5, iconSide, iconSide), accentColor);
        x += iconSide + 4;
    }
    painter.setFont(font);
    painter.setPen(accentColor);
    painter.drawText(QRectF(x, box.top(), width, box.height()), Qt::AlignVCenter, text);
    return width;
}

// The [focusOutline=true] rules match a dynamic property of the button. A filled button's focus
// border is white because an accent one would vanish into its background; the outlined button
// takes the accent.
QString buttonStyle(bool filled, int radius)
{
    if (filled) {
        return u"QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
               u"padding:0 14px;font-weight:600;}"
               u"QPushButton:disabled{background:#4B5563;color:#CBD2DC;}"
               u"QPushButton:focus{outline:none;}"
               u"QPushButton[focusOutline=true]{border:2px solid white;}"_s.arg(
                   accentColor.name(), onAccent.name(), QString::number(radius));
    }
    return u"QPushButton{background:transparent;color:white;border:1px solid #3A4250;"
           u"border-radius:%1px;padding:0 14px;font-weight:600;}"
           u"QPushButton:disabled{color:#6B7280;border-color:#2A313C;}"
           u"QPushButton[focusOutline=true]{border:2px solid %2;}"_s.arg(QString::number(radius),
                                                                         accentColor.name());
}

// A wrapping button breaks a long translation onto a second line where the
// button is given less width than the label wants.
template<typename Button = QPushButton>
Button *hubButton(const QString &text, IconKind icon, bool filled, QWidget *parent, int radius = 12)
{
    auto *button = new Button(parent);
    if (icon != IconKind::none)
        button->setIcon(makeIcon(icon, filled ? onAccent : Qt::white, 18));
    button->setStyleSheet(buttonStyle(filled, radius));
    button->setCursor(Qt::PointingHandCursor);
    // The branch is chosen at compile time: QPushButton has no setLabel(), so an ordinary if would
    // not compile for it.
    if constexpr (std::is_same_v<Button, WrappingButton>)
        button->setLabel(text);
    else
        button->setText(text);
    // Measured in its style sheet's bold face from the first placing on: the
    // page is placed by hand and does not learn of a later change.
    button->ensurePolished();
    return button;
}

QToolButton *iconButton(IconKind icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(makeIcon(icon, Qt::white, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setToolTip(tooltip.toHtmlEscaped());
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        u"QToolButton{background:#1F2530;border:none;border-radius:20px;}"
        u"QToolButton:hover{background:#2A313C;}"
        u"QToolButton:disabled{background:#161A21;}"
        u"QToolButton[focusOutline=true]{border:2px solid %1;}"_s.arg(accentColor.name()));
    return button;
}

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Without this Qt guesses the format, and a package title holding markup would be shown as
    // rich text instead of its plain characters.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside a card, which is a button, it would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

// A label of a painted card: it wraps where its line is too narrow, and a
// press on it is the card's.
QLabel *cardLabel(const QString &text, const QFont &font, const QColor &color, QWidget *card)
{
    QLabel *label = plainLabel(text, font, color, card);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The height a widget takes at `width`: more lines where its text wraps.
int heightAt(const QWidget *widget, int width)
{
    // A wrapping label or an Arranged widget answers for the width. A widget without
    // height-for-width, or one that answers 0 or less, falls back to its size hint, which ignores
    // the width.
    const int wrapped = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return wrapped > 0 ? wrapped : widget->sizeHint().height();
}

// A widget that places its children by hand and tells the height they take
// at a width, so that the page gives it that height.
template<typename Base> class Arranged : public Base
{
public:
    using Base::Base;

    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing share arrange(), so the height a page reserves and the one the
    // children take come from the same arithmetic. With place false nothing may move or change.
    // arrange() is const because this method is; it can still move children, since constness does
    // not reach through the member pointers.
    int heightForWidth(int width) const override { return arrange(width, false); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        Base::resizeEvent(event);
        // The returned height is dropped: this event does not resize the widget, so the parent has
        // to give it the height from heightForWidth(). The this-> is needed because Base is a
        // template parameter and its members are not found without it.
        arrange(this->width(), true);
    }

    // Places the children at `width` (when `place`); gives the height they take.
    virtual int arrange(int width, bool place) const = 0;
};

// Icon, title, LAN pill, refresh and close. The title and the pill stand
// between the icon and the buttons; a pill wider than that runs on below the
// buttons and a title wider than that takes a second line, so the header
// grows rather than cut either.
class HubHeader : public Arranged<QWidget>
{
public:
    HubHeader(const GameHomeStrings &strings, bool compact, int nearbyRooms,
              const std::function<void()> &onRefresh, const std::function<void()> &onClose,
              QWidget *parent)
        : Arranged(parent),
          _pill(nearbyRooms > 0 ? strings.lanConnectedRooms(nearbyRooms) : strings.lanConnected()),
          _gap(compact ? 8 : 12)
    {
        _tile = new QLabel(this);
        _tile->setFixedSize(48, 48);
        _tile->setPixmap(makeIcon(IconKind::gamepad, onAccent, 28).pixmap(28, 28));
        _tile->setAlignment(Qt::AlignCenter);
        _tile->setStyleSheet(u"background:%1;border-radius:14px;"_s.arg(accentColor.name()));
        _title = plainLabel(strings.gameLobbyTitle(compact),
                            hubFont(compact ? 20 : 24, QFont::Bold), Qt::white, this);
        _title->setObjectName(u"game-home-title"_s);
        _title->setWordWrap(true);
        _pillLabel = plainLabel(u"●  "_s + _pill, hubFont(12), QColor::fromRgba(0xFFBFE8CF), this);
        _pillLabel->setObjectName(u"game-home-lan-pill"_s);
        _pillLabel->setStyleSheet(u"background:#12301F;border-radius:11px;padding:3px 10px;"_s);
        _refresh = iconButton(IconKind::refresh, strings.refreshGameCenter(), this);
        _refresh->setObjectName(u"game-home-refresh"_s);
        // Without a refresh callback the button stays visible but disabled, as on the loading
        // page, which passes none. The close button stays enabled and is merely left unconnected
        // when it has no callback.
        _refresh->setEnabled(bool(onRefresh));
        if (onRefresh)
            connect(_refresh, &QToolButton::clicked, this, [onRefresh] { onRefresh(); });
        _close = iconButton(IconKind::close, strings.closeGameCenter(), this);
        _close->setObjectName(u"game-home-close"_s);
        if (onClose)
            connect(_close, &QToolButton::clicked, this, [onClose] { onClose(); });
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Must come after the children are made, as arrange() measures the tile, title, pill and
        // close button. The header thereby starts with the height its current width needs.
        resize(width(), heightForWidth(width()));
    }

private:
    int arrange(int width, bool place) const override
    {
        constexpr int row = 64;
        const int gap = _gap;
        constexpr int pillHeight = 22;
        const int left = _tile->width() + gap;
        // For a width of 360 and a gap of 8: left is 48 + 8 = 56, right is 360 - 80 - 8 = 272, and
        // the title's column is 272 - 8 - 56 = 208. Refresh then spans 272 to 312 and close 320 to
        // 360. On very small widths the column stays at least 40.
        const int right = std::max(left, width - 2 * _close->width() - gap);
        const int column = std::max(40, right - gap - left);
        const int titleHeight = heightAt(_title, column);
        // The pill on one line: its text and its padding.
        const QString pill = u"●  "_s + _pill;
        const QFontMetrics metrics(_pillLabel->font());
        const int pillWidth = metrics.horizontalAdvance(pill) + 22;
        const bool below = pillWidth > column;
        // Title, a 4-pixel gap and the pill are centred as one block in the 64-high row. A title
        // 24 high gives top 7 and pill top 35. A title of two lines, 48 high, no longer fits: top
        // stops at 0, the pill starts at 52 and the header returns 76.
        int top = std::max(0, (row - titleHeight - 4 - pillHeight) / 2);
        int pillTop = top + titleHeight + 4;
        if (below) {
            // Now the title alone is centred in the row, as 48 + 16 = 64. The buttons end at 12 +
            // 40 = 52, so the pill starts at 56 or lower, and with a 24-high title the header
            // returns 56 + 22 + 2 = 80.
            top = std::max(0, (_tile->height() + 16 - titleHeight) / 2);
            pillTop = std::max(top + titleHeight, _close->height() + 12) + 4;
        }
        const int pillRoom = std::max(40, (below ? width : column + left) - left);
        if (place) {
            _tile->move(0, (row - _tile->height()) / 2);
            _title->setGeometry(left, top, column, titleHeight);
            // Set from the full string on each placing, so a pill cut in a narrow header recovers
            // when the header widens. The 22 covers the style sheet's 10 pixels of padding on both
            // sides and 2 spare; change them together.
            _pillLabel->setText(pillWidth <= pillRoom
                                    ? pill
                                    : metrics.elidedText(pill, Qt::ElideRight, pillRoom - 22));
            _pillLabel->setGeometry(left, pillTop, std::min(pillWidth, pillRoom), pillHeight);
            _refresh->move(right, (row - _refresh->height()) / 2);
            _close->move(right + _refresh->width() + gap, (row - _close->height()) / 2);
        }
        return std::max(row, pillTop + pillHeight + 2);
    }

    QString _pill;
    int _gap;
    QLabel *_tile = nullptr;
    QLabel *_title = nullptr;
    QLabel *_pillLabel = nullptr;
    QToolButton *_refresh = nullptr;
    QToolButton *_close = nullptr;
};

// Title and subtitle of a section, each wrapped where its line is too narrow.
QWidget *sectionHeader(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (QLabel *label : {plainLabel(title, hubFont(18, QFont::Bold), Qt::white, box),
                          plainLabel(subtitle, hubFont(13), mutedInk, box)}) {
        // Wrapping gives the labels a height for their width, and the layout passes it on through
        // the box; heightAt() in HubContent::place() relies on that to reserve a second line.
        label->setWordWrap(true);
        column->addWidget(label);
    }
    return box;
}

// One nearby room or one running session over its game's cover.
class RoomCard : public QWidget
{
public:
    // Follow the constructor with one call of showRoom() or showSession(), before the card is
    // resized or painted. They create the child buttons, so a second call would leave the earlier
    // ones in the card. The package may be null and is not kept.
    RoomCard(const GameHomeStrings &strings, const GamePackageManifest *package, bool featured,
             QWidget *parent)
        : QWidget(parent), _strings(strings), _featured(featured)
    {
        if (package)
            _badge = strings.packageTitle(*package);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    void showRoom(const NearbyGameRoomSummary &room, const GamePackageManifest *package,
                  std::function<void(const NearbyGameRoomSummary &)> onJoin)
    {
        // Set before the rest because stateLabel(), used in the accessible name below, reads
        // _room; without it a waiting room would be announced as in progress.
        _room = room;
        _cover = GameHomeScreen::coverAssetFor(room.gameId, package);
        if (!package)
            _badge = _strings.table();
        _title = _strings.displayTitleForPackage(room.gameId, room.title);
        const QString host = room.hostName.value_or(QString());
        _hostLine = _strings.hostLine(host, _strings.hostDeviceLabel(host));
        setObjectName(u"game-active-room-"_s + room.roomId);
        // The painted card's words, for those who cannot see it.
        setAccessibleName(_title + u" · "_s + _hostLine + u" · "_s +
                          QString::number(room.playerCount) + u'/' +
                          QString::number(room.capacity) + u" · "_s + stateLabel());
        // Both join buttons are made at once and share an object name. resizeEvent() shows the
        // wide one or the round one as the card's width changes, so a lookup by name finds two,
        // one of them hidden.
        _joinWide = hubButton(_strings.join(), IconKind::launch, true, this, 14);
        _joinWide->setObjectName(u"game-join-room-"_s + room.roomId);
        _joinWide->setToolTip(_strings.join());
        _joinNarrow = new QToolButton(this);
        _joinNarrow->setObjectName(u"game-join-room-"_s + room.roomId);
        _joinNarrow->setToolTip(_strings.join());
        _joinNarrow->setAccessibleName(_strings.join());
        _joinNarrow->setIcon(makeIcon(IconKind::launch, onAccent, 20));
        _joinNarrow->setFixedSize(40, 40);
        _joinNarrow->setCursor(Qt::PointingHandCursor);
        _joinNarrow->setStyleSheet(
            u"QToolButton{background:%1;border:none;border-radius:20px;}"
            u"QToolButton[focusOutline=true]{border:2px solid white;}"_s.arg(accentColor.name()));
        // The room and the callback are copied into the handler, so a click does not depend on the
        // snapshot the card was built from. An empty callback makes the click do nothing.
        const auto join = [onJoin, room] {
            if (onJoin)
                onJoin(room);
        };
        connect(_joinWide, &QPushButton::clicked, this, join);
        connect(_joinNarrow, &QToolButton::clicked, this, join);
    }

    void showSession(const RecentGameSessionSummary &session, const GamePackageManifest *package,
                     std::function<void(const RecentGameSessionSummary &)> onResume)
    {
        _session = session;
        _cover = GameHomeScreen::coverAssetFor(session.gameId, package);
        _title = _strings.displayTitleForPackage(session.gameId, session.title);
        // Beside the Resume button, on a second line where the card is narrow.
        _age = cardLabel(_strings.updatedLabel(session.updatedAt), hubFont(13),
                         QColor(255, 255, 255, 200), this);
        setObjectName(u"game-recent-session-"_s + session.sessionId);
        _resume = hubButton(_strings.reconnect(), IconKind::play, true, this, 14);
        _resume->setObjectName(u"game-resume-session-"_s + session.sessionId);
        connect(_resume, &QPushButton::clicked, this, [onResume, session] {
            if (onResume)
                onResume(session);
        });
    }

    // Featured alone is not enough. In the compact carousel the first room is featured, yet its
    // card is 0.76 of the window, so the wide form appears there only in windows of 685 to 699:
    // 685 * 0.76 gives 520, 684 gives 519.
    bool isWide() const { return _featured && width() >= 520; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int pad = 18;
        // A session card has both _resume and _age, a room card both join buttons, so testing one
        // pointer of a pair is enough. The age label takes the width left of the button and grows
        // upwards when it wraps.
        if (_resume) {
            _resume->setFixedSize(_resume->sizeHint().width() + 8, 44);
            _resume->move(width() - pad - _resume->width(), height() - pad - _resume->height());
            const int textWidth = std::max(40, _resume->x() - 12 - pad);
            const int h = heightAt(_age, textWidth);
            _age->setGeometry(pad, height() - pad - h, textWidth, h);
        }
        if (_joinWide) {
            const bool wide = isWide();
            _joinWide->setVisible(wide);
            _joinNarrow->setVisible(!wide);
            _joinWide->setFixedSize(std::max(112, _joinWide->sizeHint().width()), 52);
            QWidget *join = wide ? static_cast<QWidget *>(_joinWide) : _joinNarrow;
            join->move(width() - pad - join->width(), height() - pad - join->height());
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect());
        paintCover(painter, card, _cover, 18);
        const qreal pad = 18;
        // Badges on top.
        if (_session) {
            paintBadge(painter, {pad, pad}, _strings.continueTable(), IconKind::schedule);
        } else if (_room) {
            const qreal first = paintBadge(painter, {pad, pad}, _badge, IconKind::none);
            paintBadge(painter, {pad + first + 8, pad},
                       QString::number(_room->playerCount) + u'/' +
                           QString::number(_room->capacity),
                       IconKind::group);
        }
        const bool wide = _room && isWide();
        // Width kept free on the right. A narrow room card 360 wide has textRight 360 - 18 - 70 =
        // 272 and textWidth 254; a wide one of 800 gets 614, of which the title uses 504 and
        // leaves 110 for the state dot and its label.
        const qreal reserved = _resume ? _resume->width() + 12 : (wide ? 150 : 70);
        const qreal textRight = width() - pad - reserved;
        const qreal textWidth = std::max<qreal>(40, textRight - pad);
        // A cursor that moves up as rows are drawn, by each row's height and gap. In a wide card
        // 300 high: count from 256 to 282, avatars from 216, host line from 192 to 210, title from
        // 154 to 186. A new row has to move it too, or the rows overlap.
        qreal bottom = height() - pad;
        if (_room) {
            // Seats, then the host line, then the title, from the bottom up.
            const SeatAvatars seats = seatAvatarsFor(_room->playerCount, _room->capacity);
            const QString count =
                QString::number(_room->playerCount) + u'/' + QString::number(_room->capacity);
            painter.setPen(Qt::white);
            painter.setFont(hubFont(20, QFont::Bold));
            // Measured while the count's own 20-pixel bold font is still set, because the players
            // label starts right after it and switches the font to 12.
            const qreal countWidth = QFontMetricsF(painter.font()).horizontalAdvance(count);
            painter.drawText(QRectF(pad, bottom - 26, countWidth + 2, 26), Qt::AlignBottom, count);
            painter.setFont(hubFont(12));
            painter.setPen(mutedInk);
            painter.drawText(QRectF(pad + countWidth + 2, bottom - 26, 120, 24), Qt::AlignBottom,
                             _strings.playersLabel());
            bottom -= 30;
            if (wide) {
                paintAvatars(painter, QPointF(pad, bottom - 36), seats);
                bottom -= 42;
            }
            const bool dotBelow = !wide;
            if (dotBelow) {
                // A narrow card shows no avatars and gives the state its own row. In the
                // carousel's 216-high card that row starts at 152, the host line at 128, and the
                // title stands on 122. Below 340 wide the dot goes without its words, which the
                // accessible name still gives.
                paintStateDot(painter, QPointF(pad, bottom - 16), width() >= 340);
                bottom -= 22;
            }
            // The join control stands below the host line: it has the
            // card's width.
            const qreal hostWidth = width() - 2 * pad;
            painter.setPen(QColor(255, 255, 255, 200));
            painter.setFont(hubFont(13));
            painter.drawText(
                QRectF(pad, bottom - 18, hostWidth, 18), Qt::AlignVCenter,
                QFontMetricsF(painter.font()).elidedText(_hostLine, Qt::ElideRight, hostWidth));
            bottom -= 24;
            painter.setPen(Qt::white);
            if (wide) {
                painter.setFont(hubFont(26, QFont::Bold));
                const QString title = QFontMetricsF(painter.font())
                                          .elidedText(_title, Qt::ElideRight, textWidth - 110);
                painter.drawText(QRectF(pad, bottom - 32, textWidth - 110, 32), Qt::AlignVCenter,
                                 title);
                // Measured after the title was elided, so the dot follows the text as drawn: a
                // title 200 wide puts it at 18 + 200 + 12 = 230. It also has to precede
                // paintStateDot(), which changes the font.
                const qreal titleWidth = QFontMetricsF(painter.font()).horizontalAdvance(title);
                paintStateDot(painter, QPointF(pad + titleWidth + 12, bottom - 24), true);
            } else {
                painter.setFont(hubFont(17, QFont::Bold));
                paintTitle(painter, pad, bottom, textWidth);
            }
        } else if (_session) {
            // The title stands on the age label's top, so a label wrapped to two lines pushes it
            // up. This relies on resizeEvent() having placed the label, which happens before the
            // first paint.
            bottom = _age->y() - 6;
            painter.setPen(Qt::white);
            painter.setFont(hubFont(20, QFont::Bold));
            paintTitle(painter, pad, bottom, textWidth);
        }
    }

private:
    // The title on up to two lines standing on `bottom`, the second cut with
    // an ellipsis: a longer one never reaches the lines below it.
    void paintTitle(QPainter &painter, qreal left, qreal bottom, qreal width)
    {
        // The caller sets font and pen first: the lines are broken and drawn with the same font.
        // With two lines of spacing 20 and bottom at 122 they start at 82 and 102.
        const QFontMetricsF metrics(painter.font());
        const QStringList lines = gameHomeTitleLines(_title, painter.font(), width, 2);
        qreal y = bottom - lines.size() * metrics.lineSpacing();
        for (const QString &line : lines) {
            painter.drawText(QRectF(left, y, width, metrics.lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += metrics.lineSpacing();
        }
    }

    // Whether the room's table plays already or waits for its first deal.
    QString stateLabel() const
    {
        return _room && _room->waiting ? _strings.waitingToStart() : _strings.inProgress();
    }

    // The dot is 8 high in a 16-high row, 4 from the top, in line with the centred words. Pen and
    // brush are left changed, and the font too when the words are drawn, so callers set theirs
    // again afterwards.
    void paintStateDot(QPainter &painter, QPointF at, bool withLabel)
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(liveDot);
        painter.drawEllipse(QRectF(at.x(), at.y() + 4, 8, 8));
        if (withLabel) {
            painter.setPen(QColor::fromRgba(0xFFBFE8CF));
            painter.setFont(hubFont(12));
            painter.drawText(QRectF(at.x() + 14, at.y(), 160, 16), Qt::AlignVCenter, stateLabel());
        }
    }

    // Circles 34 wide stand 22 apart and overlap by 12, each later one on top. Six players give
    // four numbered circles and a "+2": five slots, the last from 88 to 122. With nobody seated
    // there are one to three empty seats instead.
    void paintAvatars(QPainter &painter, QPointF at, const SeatAvatars &seats)
    {
        painter.setFont(hubFont(13, QFont::Bold));
        int slot = 0;
        // Draws the circle of the next slot, advances the slot and returns the box for what goes
        // inside. Its pen has the page's colour, which parts the overlapping circles, so callers
        // set a pen before writing text.
        const auto circle = [&](const QColor &fill) {
            const QRectF box(at.x() + slot * 22, at.y() + 1, 34, 34);
            painter.setPen(QPen(pageColor, 2));
            painter.setBrush(fill);
            painter.drawEllipse(box);
            ++slot;
            return box;
        };
        for (int i = 0; i < seats.shown; ++i) {
            const QRectF box = circle(avatarColors[std::size_t(i % 4)]);
            painter.setPen(Qt::white);
            painter.drawText(box, Qt::AlignCenter, QString::number(i + 1));
        }
        if (seats.extra > 0) {
            const QRectF box = circle(QColor::fromRgba(0xFF374151));
            painter.setPen(Qt::white);
            painter.drawText(box, Qt::AlignCenter, u"+"_s + QString::number(seats.extra));
        }
        for (int i = 0; i < seats.empty; ++i) {
            const QRectF box = circle(QColor::fromRgba(0xFF262C36));
            paintIcon(painter, IconKind::person, box.adjusted(8, 8, -8, -8), mutedInk);
        }
    }

    GameHomeStrings _strings;
    bool _featured = false;
    QString _badge;
    QString _cover;
    QString _title;
    QString _hostLine;
    // A card uses one of the two, set by showRoom() or showSession(). paintEvent() tests the
    // session first, and with neither it draws just the cover.
    std::optional<NearbyGameRoomSummary> _room;
    std::optional<RecentGameSessionSummary> _session;
    QPushButton *_joinWide = nullptr;
    QToolButton *_joinNarrow = nullptr;
    QPushButton *_resume = nullptr;
    QLabel *_age = nullptr;
};

// One package of the library, 178 high. Its title, state line and install
// line stand beside the Enter button, each on a second line where the card
// is too narrow for one; the title is the package's, so a third-party one
// longer than two lines is cut with an ellipsis.
class CatalogCard : public QAbstractButton
{
public:
    // The whole card is a button and holds a second one, Enter, which opens the same package. A
    // card with no open callback, or whose package is not ready, is disabled and connects neither.
    CatalogCard(const GameHomeStrings &strings, const GamePackageAccess &access, int tables,
                const std::optional<QString> &installLabel,
                std::function<void(const GamePackageManifest &)> onOpen, QWidget *parent)
        : QAbstractButton(parent), _access(access),
          _titleText(strings.packageTitle(access.package)),
          _status(strings.accessStatusLabel(access))
    {
        setObjectName(u"game-catalog-card-"_s + access.package.id);
        setFixedHeight(178);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(_titleText);
        const bool canOpen = access.status == GamePackageAccessStatus::ready && onOpen;
        setEnabled(canOpen);
        _enter = hubButton(strings.enter(), IconKind::chevronRight, true, this, 12);
        _enter->setObjectName(u"game-home-open-"_s + access.package.id);
        _enter->setEnabled(canOpen);
        // Right-to-left puts the icon after the text, so the chevron stands at the button's right
        // end.
        _enter->setLayoutDirection(Qt::RightToLeft);
        const GamePackageManifest package = access.package;
        if (canOpen) {
            const auto open = [onOpen, package] { onOpen(package); };
            // A click on Enter stays with that button and does not reach the card, so both signals
            // are connected and one click still opens the package once.
            connect(this, &QAbstractButton::clicked, this, open);
            connect(_enter, &QPushButton::clicked, this, open);
        }
        _title = cardLabel(_titleText, hubFont(19, QFont::Bold), Qt::white, this);
        // resizeEvent() breaks the title into lines itself; with the wrapping that cardLabel()
        // switches on, the label could break them once more. The tooltip keeps the full title for
        // when it is cut.
        _title->setWordWrap(false);
        _title->setToolTip(_titleText);
        // The state and install lines are found by their keys.
        _subtitle = cardLabel(strings.accessSubtitle(access, tables), hubFont(12),
                              QColor(255, 255, 255, 190), this);
        _subtitle->setObjectName(u"game-package-access-status-"_s + package.id);
        if (installLabel) {
            _install = cardLabel(*installLabel, hubFont(12), accentColor, this);
            _install->setObjectName(u"game-package-install-status-"_s + package.id);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        const int pad = 16;
        _enter->setFixedSize(std::max(88, _enter->sizeHint().width() + 6), 38);
        _enter->move(width() - pad - _enter->width(), height() - pad - _enter->height());
        const int textWidth = std::max(40, _enter->x() - 12 - pad);
        // From the bottom up: the install line, the state line, the title.
        int bottom = height() - pad;
        for (QLabel *line : {_install, _subtitle}) {
            if (!line)
                continue;
            const int h = heightAt(line, textWidth);
            line->setGeometry(pad, bottom - h, textWidth, h);
            bottom -= h + 2;
        }
        const QStringList lines = gameHomeTitleLines(_titleText, _title->font(), textWidth, 2);
        _title->setText(lines.join(u'\n'));
        const int h = int(lines.size()) * QFontMetrics(_title->font()).lineSpacing();
        _title->setGeometry(pad, bottom - h, textWidth, h);
        _pillTop = _title->y() - 4 - 22;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCover(painter, QRectF(rect()),
                   GameHomeScreen::coverAssetFor(_access.package.id, &_access.package), 16);
        if (showsFocusOutline(this)) {
            painter.setPen(QPen(accentColor, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        }
        // The state pill above the title.
        const bool ready = _access.status == GamePackageAccessStatus::ready;
        const QFont pillFont = hubFont(11, QFont::DemiBold);
        const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(_status) + 16;
        const QRectF pill(16, _pillTop, pillWidth, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ready ? accentColor : greyPill);
        painter.drawRoundedRect(pill, 11, 11);
        painter.setFont(pillFont);
        painter.setPen(ready ? onAccent : Qt::white);
        painter.drawText(pill, Qt::AlignCenter, _status);
    }

private:
    GamePackageAccess _access;
    QString _titleText;
    QString _status;
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    QLabel *_install = nullptr;
    QPushButton *_enter = nullptr;
    int _pillTop = 0;
};

// The rounded dark panel of the empty state, the coming-soon tile and the bar.
class Panel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(panelBorder, 1));
        painter.setBrush(panelColor);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    }
};

// The panel shown when nothing is in play. Its lines wrap in a narrow
// column, the button's label too, and the panel takes the height they need:
// placed by hand, as a push button in a layout keeps one line's height.
class EmptyPanel : public Arranged<Panel>
{
public:
    EmptyPanel(const GameHomeStrings &strings, bool compact,
               const std::function<void()> &onOpenGuandan, QWidget *parent)
        : Arranged(parent)
    {
        setObjectName(u"game-home-empty-panel"_s);
        if (!compact) {
            _icon = new QLabel(this);
            _icon->setPixmap(makeIcon(IconKind::wifiFind, accentColor, 36).pixmap(36, 36));
            _icon->setFixedSize(36, 36);
        }
        _title = plainLabel(strings.noNearbyTables(), hubFont(17, QFont::Bold), Qt::white, this);
        _hint = plainLabel(strings.noNearbyTablesHint(), hubFont(13), mutedInk, this);
        for (QLabel *label : {_title, _hint})
            label->setWordWrap(true);
        _button =
            hubButton<WrappingButton>(strings.openGuandanTable(), IconKind::add, true, this, 12);
        _button->setObjectName(u"game-home-empty-open-guandan"_s);
        _button->setMinimumHeight(38);
        // The callback is called without a test, so it must not be empty: an empty std::function
        // throws. HubContent passes a lambda that does its own checks.
        connect(_button, &QPushButton::clicked, this, [onOpenGuandan] { onOpenGuandan(); });
    }

private:
    int arrange(int width, bool place) const override
    {
        constexpr int padX = 22;
        constexpr int padY = 20;
        const int left = padX + (_icon ? _icon->width() + 16 : 0);
        const int column = std::max(40, width - left - padX);
        // Without an icon, a title of 22, a hint of 34 and a button of 38 start at 20, 48 and 94
        // and give a height of 94 + 38 + 20 = 152. Measuring and placing walk the same steps, so y
        // has to advance outside the place tests.
        int y = padY;
        for (QLabel *label : {_title, _hint}) {
            const int h = heightAt(label, column);
            if (place)
                label->setGeometry(left, y, column, h);
            y += h + 6;
        }
        y += 6;
        const int buttonWidth = std::min(column, _button->sizeHint().width());
        const int buttonHeight = heightAt(_button, buttonWidth);
        if (place) {
            if (_icon)
                _icon->move(padX, padY);
            _button->setGeometry(left, y, buttonWidth, buttonHeight);
        }
        return y + buttonHeight + padY;
    }

    QLabel *_icon = nullptr;
    QLabel *_title = nullptr;
    QLabel *_hint = nullptr;
    WrappingButton *_button = nullptr;
};

QWidget *comingSoonTile(const GameHomeStrings &strings, QWidget *parent)
{
    auto *tile = new Panel(parent);
    tile->setObjectName(u"game-home-coming-soon"_s);
    // HubContent::place() reads this fixed height back and gives the tile just a position and a
    // width.
    tile->setFixedHeight(88);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(18, 14, 18, 14);
    auto *icon = new QLabel(tile);
    icon->setPixmap(makeIcon(IconKind::gamepad, mutedInk, 30).pixmap(30, 30));
    row->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->addWidget(plainLabel(strings.moreGames(), hubFont(15, QFont::Bold), Qt::white, tile));
    column->addWidget(plainLabel(strings.comingSoon(), hubFont(12), mutedInk, tile));
    row->addLayout(column, 1);
    auto *lock = new QLabel(tile);
    lock->setPixmap(makeIcon(IconKind::block, mutedInk, 20).pixmap(20, 20));
    row->addWidget(lock);
    return tile;
}

QWidget *discoverFooter(const GameHomeStrings &strings, QWidget *parent)
{
    auto *footer = new QWidget(parent);
    footer->setObjectName(u"game-home-discover-more"_s);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto *grid = new QLabel(footer);
    grid->setPixmap(makeIcon(IconKind::devices, mutedInk, 18).pixmap(18, 18));
    row->addWidget(grid);
    row->addWidget(plainLabel(strings.discoverMoreRooms(), hubFont(13), mutedInk, footer));
    auto *down = new QLabel(footer);
    down->setPixmap(makeIcon(IconKind::expandMore, mutedInk, 18).pixmap(18, 18));
    row->addWidget(down);
    row->addStretch(1);
    return footer;
}

QWidget *mobileNavBar(const GameHomeStrings &strings, QWidget *parent)
{
    auto *bar = new Panel(parent);
    bar->setObjectName(u"game-home-mobile-nav"_s);
    // GameHomeScreen::resizeEvent() reads this height to shorten the scroll area and to stand the
    // bar above the bottom edge.
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    const auto item = [&](IconKind icon, const QString &label, bool selected) {
        auto *box = new QWidget(bar);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        const QColor color = selected ? accentColor : mutedInk;
        auto *glyph = new QLabel(box);
        glyph->setPixmap(makeIcon(icon, color, 22).pixmap(22, 22));
        glyph->setAlignment(Qt::AlignCenter);
        column->addWidget(glyph);
        auto *text = plainLabel(label, hubFont(11, QFont::DemiBold), color, box);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        row->addWidget(box, 1);
    };
    item(IconKind::gamepad, strings.lobby(), true);
    item(IconKind::qr, strings.scan(), false);
    item(IconKind::person, strings.mine(), false);
    return bar;
}

// The scrolling page: every child is placed by hand for the hub's width.
class HubContent : public QWidget
{
public:
    HubContent(const GameHomeScreen::Model &model, const GameHomeScreen::Callbacks &callbacks,
               GameHomeLayout layout, QWidget *parent)
        : QWidget(parent), _layout(layout), _strings(model.language)
    {
        const GameHomeSnapshot &snapshot = *model.snapshot;
        const bool compact = layout == GameHomeLayout::compact;
        for (const GamePackageManifest &package : snapshot.catalog.packages)
            _packages.insert(package.id, package);
        // Rooms counted by game, for the state line of the catalog cards. A game with no rooms is
        // absent and reads as 0 through value().
        QHash<QString, int> tablesByGame;
        for (const NearbyGameRoomSummary &room : snapshot.nearbyRooms)
            ++tablesByGame[room.gameId];
        // The pointer leads into _packages, so it holds only while the hash is unchanged; the
        // cards read it during this constructor and do not keep it. A game missing from the
        // catalog gives null, which the cards accept.
        const auto packageOf = [this](const QString &id) -> const GamePackageManifest * {
            const auto it = _packages.constFind(id);
            return it == _packages.cend() ? nullptr : &*it;
        };
        const std::optional<GamePackageManifest> guandan =
            snapshot.catalog.packageWithId(u"guandan"_s);
        const auto onOpen = callbacks.onOpenPackage;
        // Used by the empty panel and the create button. It holds a copy of the package and does
        // nothing when the catalog lacks it or no open callback was given.
        const auto openGuandan = [onOpen, guandan] {
            if (guandan && onOpen)
                onOpen(*guandan);
        };

        _header = new HubHeader(_strings, compact, int(snapshot.nearbyRooms.size()),
                                callbacks.onRefresh, callbacks.onClose, this);
        _activeHeader = sectionHeader(_strings.activeTitle(), _strings.activeSubtitle(), this);
        // One of three forms is built: the empty panel, the carousel, or the grid with its footer.
        // place() tests _empty and _carousel in this order and takes the grid otherwise, using
        // _footer without a test, so a new form needs a branch in both.
        if (snapshot.nearbyRooms.isEmpty() && snapshot.recentSessions.isEmpty()) {
            _empty = new EmptyPanel(_strings, compact, openGuandan, this);
        } else if (compact) {
            auto *carousel = new QScrollArea(this);
            carousel->setObjectName(u"game-active-room-carousel"_s);
            carousel->setFrameShape(QFrame::NoFrame);
            carousel->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            carousel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            carousel->setStyleSheet(u"background:transparent;"_s);
            auto *strip = new QWidget;
            for (const RecentGameSessionSummary &session : snapshot.recentSessions) {
                auto *card = new RoomCard(_strings, packageOf(session.gameId), false, strip);
                card->showSession(session, packageOf(session.gameId), callbacks.onResumeSession);
                _carouselCards.append(card);
            }
            bool first = true;
            for (const NearbyGameRoomSummary &room : snapshot.nearbyRooms) {
                auto *card = new RoomCard(_strings, packageOf(room.gameId), first, strip);
                card->showRoom(room, packageOf(room.gameId), callbacks.onJoinRoom);
                _carouselCards.append(card);
                first = false;
            }
            carousel->setWidget(strip);
            // setWidget() turns the strip's background filling on, so this has to follow it.
            strip->setAutoFillBackground(false);
            _carousel = carousel;
        } else {
            // The first session, then the first five rooms.
            if (!snapshot.recentSessions.isEmpty()) {
                const RecentGameSessionSummary &session = snapshot.recentSessions.first();
                auto *card =
                    new RoomCard(_strings, packageOf(session.gameId), _gridCards.isEmpty(), this);
                card->showSession(session, packageOf(session.gameId), callbacks.onResumeSession);
                _gridCards.append(card);
            }
            // With no session the list is still empty at the first room, which is then the
            // featured card. That matches place(), which gives card 0 the featured box. The grid
            // holds six cards at most, one featured and five tiles.
            for (const NearbyGameRoomSummary &room : snapshot.nearbyRooms.mid(0, 5)) {
                auto *card =
                    new RoomCard(_strings, packageOf(room.gameId), _gridCards.isEmpty(), this);
                card->showRoom(room, packageOf(room.gameId), callbacks.onJoinRoom);
                _gridCards.append(card);
            }
            _footer = discoverFooter(_strings, this);
        }

        _libraryHeader = sectionHeader(_strings.libraryTitle(), _strings.librarySubtitle(), this);
        for (const GamePackageManifest &package : snapshot.visiblePackages()) {
            const GamePackageAccess access{package, gamePackageAccessStatus(snapshot, package)};
            const auto label = model.installStatusLabels.constFind(package.id);
            _catalogCards.append(new CatalogCard(_strings, access, tablesByGame.value(package.id),
                                                 label == model.installStatusLabels.cend()
                                                     ? std::nullopt
                                                     : std::optional<QString>(*label),
                                                 onOpen, this));
        }
        if (!compact)
            _comingSoon = comingSoonTile(_strings, this);
        if (layout == GameHomeLayout::twoColumns) {
            _quickActions = new QWidget(this);
            auto *row = new QHBoxLayout(_quickActions);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            // Two lines fit the buttons' height where a label is long.
            auto *scan = hubButton<WrappingButton>(_strings.scanToJoin(), IconKind::qr, false,
                                                   _quickActions, 14);
            scan->setObjectName(u"game-home-action-"_s + _strings.scanToJoin());
            scan->setEnabled(false);
            scan->setFixedHeight(72);
            auto *create = hubButton<WrappingButton>(_strings.createTable(), IconKind::add, false,
                                                     _quickActions, 14);
            create->setObjectName(u"game-home-action-"_s + _strings.createTable());
            create->setFixedHeight(72);
            connect(create, &QPushButton::clicked, this, openGuandan);
            row->addWidget(scan, 1);
            row->addWidget(create, 1);
            _quickActions->setFixedHeight(72);
        }
    }

    // Places every child for the width; gives the page's height.
    int place(int width, int windowWidth)
    {
        const int margin = _layout == GameHomeLayout::compact ? 16 : 28;
        const int inner = std::max(1, width - margin * 2);
        int y = margin;
        _header->setGeometry(margin, y, inner, heightAt(_header, inner));
        y += _header->height() + 22;
        const bool twoColumns = _layout == GameHomeLayout::twoColumns;
        // Traced for a width of 1000: inner is 1000 - 56 = 944, the main column 944 - 442 = 502,
        // and the library starts at 28 + 502 + 22 = 552 and ends at 972, one margin from the edge.
        // The grid's rows of two need 740 here, so they start at a width of 1238.
        const int mainWidth =
            twoColumns ? std::max(1, inner - int(gameHomeLibraryColumnWidth + gameHomeColumnGap))
                       : inner;
        int column = y;
        _activeHeader->setGeometry(margin, column, mainWidth, heightAt(_activeHeader, mainWidth));
        column += _activeHeader->height() + 12;
        if (_empty) {
            _empty->setGeometry(margin, column, mainWidth,
                                std::max(heightAt(_empty, mainWidth), 150));
            column += _empty->height();
        } else if (_carousel) {
            // Taken from the window and not from width, so the cards keep their size when a second
            // placing leaves room for the scroll bar. In a window 400 wide a card is 304, and part
            // of the next one shows beside it.
            const int cardWidth = int(windowWidth * 0.76);
            int x = 0;
            for (QWidget *card : std::as_const(_carouselCards)) {
                card->setGeometry(x, 0, cardWidth, int(gameHomeCarouselHeight) - 14);
                x += cardWidth + 12;
            }
            // x ends one gap past the last card: two cards of 304 leave it at 632, and the strip
            // is 620 wide. The strip is 14 less high than the carousel, which leaves room for the
            // horizontal scroll bar.
            _carousel->widget()->resize(std::max(0, x - 12), int(gameHomeCarouselHeight) - 14);
            _carousel->setGeometry(margin, column, inner, int(gameHomeCarouselHeight));
            column += int(gameHomeCarouselHeight);
        } else {
            const GameHomeGridGeometry grid =
                gameHomeGridGeometry(mainWidth, int(_gridCards.size()));
            for (int i = 0; i < _gridCards.size(); ++i) {
                // The grid's rectangles start at 0,0 and are moved to the margin and the column.
                // tiles holds one entry fewer than there are cards, hence i - 1. This branch has
                // at least one card, so featured and footer are filled.
                const QRectF box = i == 0 ? grid.featured : grid.tiles[i - 1];
                _gridCards[i]->setGeometry(box.translated(margin, column).toRect());
            }
            _footer->setGeometry(grid.footer.translated(margin, column).toRect());
            column += int(grid.height);
        }

        // The library: beside the grid in two columns, else below it.
        const int libraryLeft = twoColumns ? margin + mainWidth + int(gameHomeColumnGap) : margin;
        const int libraryWidth = twoColumns ? int(gameHomeLibraryColumnWidth) : inner;
        // In two columns the library starts level with the active section and runs down beside it,
        // so the taller of the two sets the page's height at the end.
        int library = twoColumns ? y : column + 28;
        _libraryHeader->setGeometry(libraryLeft, library, libraryWidth,
                                    heightAt(_libraryHeader, libraryWidth));
        library += _libraryHeader->height() + 12;
        const int gap = _layout == GameHomeLayout::compact ? 12 : 14;
        for (QWidget *card : std::as_const(_catalogCards)) {
            card->setGeometry(libraryLeft, library, libraryWidth, card->height());
            library += card->height() + gap;
        }
        if (_comingSoon) {
            _comingSoon->setGeometry(libraryLeft, library, libraryWidth, _comingSoon->height());
            library += _comingSoon->height() + gap;
        }
        if (_quickActions) {
            // The tile above already added gap, so this makes the distance 18 in all: 14 + 4.
            library += 18 - gap;
            _quickActions->setGeometry(libraryLeft, library, libraryWidth, _quickActions->height());
            library += _quickActions->height();
        }
        return std::max(column, library) + margin;
    }

private:
    GameHomeLayout _layout;
    GameHomeStrings _strings;
    QHash<QString, GamePackageManifest> _packages;
    HubHeader *_header = nullptr;
    QWidget *_activeHeader = nullptr;
    QWidget *_empty = nullptr;
    QScrollArea *_carousel = nullptr;
    QList<QWidget *> _carouselCards;
    QList<QWidget *> _gridCards;
    QWidget *_footer = nullptr;
    QWidget *_libraryHeader = nullptr;
    QList<QWidget *> _catalogCards;
    QWidget *_comingSoon = nullptr;
    QWidget *_quickActions = nullptr;
};

// The header with a spinner, or with the failure text.
class HubLoading : public QWidget
{
public:
    HubLoading(const GameHomeStrings &strings, bool failed, const std::function<void()> &onClose,
               QWidget *parent)
        : QWidget(parent), _failed(failed), _text(strings.catalogUnavailable())
    {
        _header = new HubHeader(strings, true, 0, {}, onClose, this);
        if (failed) {
            auto *label = plainLabel(_text, hubFont(15), mutedInk, this);
            label->setObjectName(u"game-home-catalog-unavailable"_s);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            _message = label;
        } else {
            // Each 50 ms tick turns the arc by 24 degrees, so a full turn takes 15 ticks or 0.75
            // seconds. As a member the timer stops with the page.
            _spin.setInterval(50);
            connect(&_spin, &QTimer::timeout, this, [this] {
                _angle = (_angle + 24) % 360;
                update();
            });
            _spin.start();
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        _header->setGeometry(16, 16, width() - 32, heightAt(_header, width() - 32));
        if (_message) {
            const int top = _header->geometry().bottom() + 16;
            _message->setGeometry(16, top, width() - 32, height() - top - 16);
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        if (_failed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(accentColor, 4, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
        // Qt counts arcs in sixteenths of a degree, with positive angles counter-clockwise; the
        // minus makes the 270-degree arc turn clockwise as _angle grows.
        painter.drawArc(ring, -_angle * 16, 270 * 16);
    }

private:
    bool _failed;
    QString _text;
    HubHeader *_header = nullptr;
    QWidget *_message = nullptr;
    QTimer _spin;
    int _angle = 0;
};

} // namespace

QString GameHomeScreen::coverAssetFor(const QString &gameId, const GamePackageManifest *package)
{
    // The package's own cover wins unless it is absent or blank. Next come the covers known by id,
    // the package's id before gameId, and any other game gets the guandan table. The resource
    // behind the result may still be missing, which paintCover() handles with a plain panel.
    if (package && package->coverAsset && !package->coverAsset->trimmed().isEmpty())
        return *package->coverAsset;
    const QString id = package ? package->id : gameId;
    if (id == u"color_clash"_s)
        return u"assets/images/color_clash/table/color_clash_table_cover_v1.webp"_s;
    if (id == u"drawing_telephone"_s)
        return u"assets/images/drawing_telephone/table/drawing_telephone_cover_v1.webp"_s;
    if (id == u"werewolf"_s)
        return u"assets/images/werewolf/table/werewolf_table_cover_v1.webp"_s;
    if (id == u"texas_holdem"_s)
        return u"assets/images/texas_holdem/table/table_reference_stage_wide_v1.png"_s;
    return u"assets/images/guandan/table/table_premium_v1.webp"_s;
}

QString GameHomeScreen::coverResourceFor(const QString &asset)
{
    // Both spellings lead to the same resource: assets/images/a.webp and images/a.webp become
    // :/assets/images/a.webp.
    return asset.startsWith(u"assets/"_s) ? u":/"_s + asset : u":/assets/"_s + asset;
}

GameHomeScreen::GameHomeScreen(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks))
{
    setObjectName(u"game-home-screen"_s);
    setStyleSheet(u"QScrollArea,QWidget#qt_scrollarea_viewport{background:#0E1116;border:none;}"
                  u"QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
                  u"QScrollBar:horizontal{background:transparent;height:8px;margin:2px;}"
                  u"QScrollBar::handle{background:#3A4250;border-radius:2px;}"
                  u"QScrollBar::handle:vertical{min-height:32px;}"
                  u"QScrollBar::handle:horizontal{min-width:32px;}"
                  u"QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
                  u"QScrollBar::add-page,QScrollBar::sub-page{background:none;}"_s);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not resize the page, because resizeEvent() computes its width and
    // height. That width is made to fit, so the horizontal bar can stay off.
    _scroll->setWidgetResizable(false);
    QPalette dark = _scroll->palette();
    dark.setColor(QPalette::Window, pageColor);
    dark.setColor(QPalette::Base, pageColor);
    _scroll->setPalette(dark);
    _scroll->viewport()->setPalette(dark);
    _scroll->viewport()->setAutoFillBackground(true);
    rebuild();
}

void GameHomeScreen::apply(const Model &model)
{
    // An equal model leaves the page alone: a rebuild replaces the children, restarts the spinner
    // and puts the carousel back at its start. rebuild() sets _builtWidth, so a negative value
    // means that nothing was built yet.
    if (model == _model && _builtWidth >= 0)
        return;
    _model = model;
    rebuild();
}

void GameHomeScreen::rebuild()
{
    // Set before resizeEvent() is called below, which compares it with the layout for the current
    // width and would call back here without end if they differed.
    _layout = gameHomeLayoutFor(width());
    _builtWidth = width();
    const GameHomeStrings strings(_model.language);
    // The bar belongs to the screen and not to the scroll area, so replacing the page does not
    // remove it. The null that follows matters, as resizeEvent() reserves room for any bar it
    // finds.
    delete _bottomBar;
    _bottomBar = nullptr;
    // Read before setWidget(), which deletes the old page and returns the bars to 0.
    const int scrollTop = _scroll->verticalScrollBar()->value();
    if (!_model.snapshot) {
        _scroll->setWidget(new HubLoading(strings, _model.failed, _callbacks.onClose, nullptr));
    } else {
        auto *content = new HubContent(_model, _callbacks, _layout, nullptr);
        _scroll->setWidget(content);
        if (_layout == GameHomeLayout::compact)
            _bottomBar = mobileNavBar(strings, this);
    }
    // The scroll area fills its page with the light window colour otherwise.
    _scroll->widget()->setAutoFillBackground(false);
    // Called directly to place the new page at the current size; the handler does not use its
    // argument. The old scroll position goes back afterwards, because the bar's range follows the
    // page's height, and a shorter page limits it.
    resizeEvent(nullptr);
    _scroll->verticalScrollBar()->setValue(scrollTop);
}

void GameHomeScreen::resizeEvent(QResizeEvent *)
{
    // A width that crosses 700 or 760 needs other children, so the page is built anew. rebuild()
    // calls this method again with _layout matching, and that inner call does the placing.
    if (gameHomeLayoutFor(width()) != _layout) {
        rebuild();
        return;
    }
    _builtWidth = width();
    // The 64-high bar takes 80: itself, 8 below and 8 above. On a hub 640 high the scroll area
    // ends at 560 and the bar spans 568 to 632.
    const int barHeight = _bottomBar ? _bottomBar->height() + 16 : 0;
    _scroll->setGeometry(0, 0, width(), std::max(0, height() - barHeight));
    if (_bottomBar) {
        _bottomBar->setGeometry(12, height() - _bottomBar->height() - 8, width() - 24,
                                _bottomBar->height());
        // A child created after its parent was shown stays hidden until told to show.
        _bottomBar->show();
    }
    // The page's width from the hub's own (the viewport follows only once
    // shown); a scroll bar takes its share when the page is taller.
    QWidget *page = _scroll->widget();
    const int available = _scroll->height();
    int pageWidth = width();
    if (auto *content = dynamic_cast<HubContent *>(page)) {
        int pageHeight = content->place(pageWidth, width());
        // The first placing uses the full width. If the page is taller than the view, it is placed
        // again narrower by a scroll bar; labels may wrap differently then, so the height is taken
        // from the second pass.
        if (pageHeight > available) {
            pageWidth -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _scroll);
            pageHeight = content->place(pageWidth, width());
        }
        content->resize(pageWidth, pageHeight);
    } else if (page) {
        // The loading page fills the view, but is at least 200 high and scrolls in a smaller one.
        page->resize(pageWidth, std::max(available, 200));
    }
}

void GameHomeScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Covers the strip around the bottom bar, which the scroll area leaves free.
    painter.fillRect(rect(), pageColor);
}

} // namespace vantrel
