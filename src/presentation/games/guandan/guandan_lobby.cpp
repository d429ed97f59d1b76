/*
 * Builds a scrolling page with a header on top and a list of room rows below, each of which is
 * thrown away and rebuilt whole rather than updated in place. Callbacks, the accessory, the corner
 * width and the width class feed the header, while callbacks and the snapshot's rooms feed the
 * list. The rebuild methods read that state from members, so the setters store the new value first
 * and rebuild afterwards. Taps leave through the stored callbacks, and nothing here changes the
 * snapshot in response.
 */
#include "presentation/games/guandan/guandan_lobby.h"

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_flow_layout.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/kit/dialogs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace chrome = guandan_chrome;

namespace {

// Plain text is forced because room titles and host names pass through here, and Qt's automatic
// detection would otherwise render markup found in them. The colour goes straight into a style
// sheet, so both "#14241F" and "rgba(20,36,31,166)" work, the last number being an alpha out of
// 255.
QLabel *plainLabel(const QString &text, qreal size, QFont::Weight weight, const QString &color,
                   QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(chrome::tableFont(size, weight));
    label->setStyleSheet(u"color: "_s + color);
    return label;
}

// A clickable white card used by the mode tiles and the room rows.
class TappableCard : public QWidget
{
public:
    // An empty callback makes the card inert: arrow cursor, no keyboard focus, and both event
    // handlers skip the tap.
    TappableCard(std::function<void()> tap, QWidget *parent) : QWidget(parent), _tap(std::move(tap))
    {
        // A plain QWidget subclass does not paint a style sheet background without this attribute.
        // The object name in the selector keeps the border and fill off the labels inside the
        // card.
        setAttribute(Qt::WA_StyledBackground);
        setObjectName(u"guandan-lobby-card"_s);
        setStyleSheet(u"#guandan-lobby-card { background: white; border: 1px solid"
                      " rgba(32,49,43,40); border-radius: 14px; }"_s);
        setCursor(_tap ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(_tap ? Qt::StrongFocus : Qt::NoFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt delivers the release to the widget that took the press, even when the pointer has
        // since moved away. The bounds test therefore lets a user cancel by dragging off the card
        // before letting go.
        if (_tap && rect().contains(event->position().toPoint()))
            _tap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (_tap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Space))
            _tap();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> _tap;
};

// The ring of taken seats with "3/4" inside.
class SeatRing : public QWidget
{
public:
    // The accessible name doubles as the text painted in the middle, so changing it also changes
    // what is drawn.
    SeatRing(int players, int capacity, QWidget *parent)
        : QWidget(parent), _players(players), _capacity(capacity)
    {
        setFixedSize(48, 48);
        setAccessibleName(QString::number(players) + u"/"_s + QString::number(capacity));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 4 pixel pen straddles this rectangle, so the stroke covers 2 to 46 of the 48 pixel
        // widget and is not clipped.
        const QRectF ring(4, 4, 40, 40);
        painter.setPen(QPen(chrome::alpha(chrome::darkGreen(), 0.12), 4));
        painter.drawEllipse(ring);
        // A capacity of zero or less gives an empty ring instead of a division by zero, and
        // surplus players stop at a full circle. Only the arc is clamped; the text still shows the
        // raw numbers.
        const qreal value = _capacity <= 0 ? 0 : std::clamp(qreal(_players) / _capacity, 0.0, 1.0);
        painter.setPen(QPen(chrome::green(), 4, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 * 16 puts the origin at the top and the minus sign runs it clockwise: 3
        // of 4 players gives -4320, which is 270 degrees.
        painter.drawArc(ring, 90 * 16, -int(value * 360 * 16));
        painter.setPen(chrome::ink());
        painter.setFont(chrome::tableFont(12, QFont::Black));
        painter.drawText(ring, Qt::AlignCenter, accessibleName());
    }

private:
    int _players;
    int _capacity;
};

} // namespace

GuandanLobby::GuandanLobby(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(u"guandan-lobby"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always present keeps the viewport width steady while rows come and go,
    // so the width classes in resizeEvent do not depend on the length of the list.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _page = new QWidget(this);
    _page->setObjectName(u"guandan-lobby-page"_s);
    _column = new QVBoxLayout(_page);
    _column->setContentsMargins(20, 18, 20, 24);
    _column->setSpacing(14);
    // The trailing stretch takes the spare height and holds the content at the top. Header and
    // rooms are inserted before it by index, so it has to stay last.
    _column->addStretch(1);
    setWidget(_page);
    setStyleSheet(u"#guandan-lobby, #guandan-lobby-page { background: #FFFBF1; }"_s);
}

// Both halves are rebuilt because the presence of a callback is read at build time: it decides
// which header buttons exist, whether creating a room is enabled, and whether the room rows can be
// tapped.
void GuandanLobby::setActions(GuandanSurfaceActions actions)
{
    _actions = std::move(actions);
    rebuildHeader();
    rebuildRooms();
}

// An accessory that is being replaced is still a child of the old header, so it is deleted along
// with it. Passing the current one again keeps it, since rebuildHeader detaches it first.
void GuandanLobby::setAccessory(QWidget *accessory)
{
    _accessory = accessory;
    rebuildHeader();
}

// The width becomes the right margin of the title row, less the page margin and plus a gap of 8. A
// corner of 100 gives 88, and anything up to 12 gives 0.
void GuandanLobby::setTopRightCorner(int width)
{
    if (width == _topRightCorner)
        return;
    _topRightCorner = width;
    rebuildHeader();
}

void GuandanLobby::apply(const GuandanGameSnapshot &snapshot)
{
    // The comparison must come before the snapshot is overwritten. The null test forces the first
    // build, so the empty notice appears even when the first snapshot has no rooms and the lists
    // compare equal.
    const bool roomsChanged = snapshot.nearbyRooms != _snapshot.nearbyRooms || !_rooms;
    _snapshot = snapshot;
    if (!_header)
        rebuildHeader();
    if (roomsChanged)
        rebuildRooms();
}

void GuandanLobby::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The 40 is the page's left and right margins of 20 each. A viewport of 900 leaves 860, which
    // is wide but not extra wide; extra wide begins at a viewport of 1320.
    const int width = viewport()->width() - 40;
    const bool wide = width >= 840;
    const bool extraWide = width >= 1280;
    // Only crossing a threshold rebuilds the header, so ordinary resizing keeps the existing
    // widgets.
    if (wide != _wide || extraWide != _extraWide || !_header) {
        _wide = wide;
        _extraWide = extraWide;
        rebuildHeader();
    }
}

QStringList GuandanLobby::actionLabels() const
{
    QStringList labels;
    if (!_header)
        return labels;
    // The search is recursive, so push buttons inside an accessory placed in the header are listed
    // too. The mode tiles are not push buttons and do not appear.
    for (QPushButton *button : _header->findChildren<QPushButton *>())
        labels.append(button->text());
    return labels;
}

void GuandanLobby::rebuildHeader()
{
    // The accessory outlives the header, so it must be detached before the delete, which destroys
    // the header's remaining children.
    if (_accessory)
        _accessory->setParent(nullptr);
    delete _header;
    _header = new QWidget(_page);
    _header->setObjectName(u"guandan-lobby-header"_s);
    auto *column = new QVBoxLayout(_header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // The page's own margin already keeps 20 of the corner free.
    titleRow->setContentsMargins(0, 0, std::max(0, _topRightCorner - 20 + 8), 0);
    titleRow->addWidget(new chrome::GuandanMark(_header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(u"掼蛋"_s, 24, QFont::Black, u"#14241F"_s, _header));
    titles->addWidget(
        plainLabel(u"选择这台设备的用途"_s, 14, QFont::Medium, u"rgba(20,36,31,166)"_s, _header));
    titleRow->addLayout(titles, 1);

    auto *actions = new QWidget(_header);
    auto *flow = new GuandanFlowLayout(actions, 8, Qt::AlignRight);
    if (_actions.openEffectsDebug) {
        auto *effects =
            makePushButton(u"炸弹效果"_s, IconKind::speed, SceneButtonStyle::tonal, actions);
        effects->setObjectName(u"guandan-effects-debug-button"_s);
        effects->setToolTip(u"特效音效调试"_s);
        connect(effects, &QPushButton::clicked, this, [this] { _actions.openEffectsDebug(); });
        flow->addWidget(effects);
    }
    auto *create = makePushButton(u"开新桌"_s, IconKind::add, SceneButtonStyle::filled, actions);
    create->setObjectName(u"guandan-create-room-button"_s);
    // Without a callback this button stays visible but disabled, whereas the effects and exit
    // buttons are left out altogether.
    create->setEnabled(bool(_actions.createRoom));
    connect(create, &QPushButton::clicked, this, [this] {
        if (_actions.createRoom)
            _actions.createRoom();
    });
    flow->addWidget(create);
    if (_actions.minimize) {
        auto *exit =
            makePushButton(u"返回聊天"_s, IconKind::close, SceneButtonStyle::outlined, actions);
        exit->setObjectName(u"guandan-exit-button"_s);
        connect(exit, &QPushButton::clicked, this, [this] { _actions.minimize(); });
        flow->addWidget(exit);
    }
    // The accessory shares the title row only when extra wide, where it sits before the buttons.
    // At smaller widths it gets a row of its own, below the buttons if those have wrapped as well.
    if (_extraWide && _accessory)
        titleRow->addWidget(_accessory);
    if (_wide) {
        actions->setMinimumWidth(actions->layout()->minimumSize().width());
        titleRow->addWidget(actions);
    }
    column->addLayout(titleRow);
    if (!_wide)
        column->addWidget(actions);
    if (!_extraWide && _accessory)
        column->addWidget(_accessory);

    auto *tiles = new QBoxLayout(_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    tiles->setSpacing(12);
    const struct
    {
        QString title, description;
        IconKind icon;
        GuandanGameSurface surface;
        QString key;
    } modes[] = {
        {u"玩家操作"_s, u"入座、准备、看手牌、出牌"_s, IconKind::phone,
         GuandanGameSurface::phonePlayer, u"guandan-mode-phone-player"_s},
        {u"桌面展示"_s, u"只显示公共牌桌，不参与出牌"_s, IconKind::desktop,
         GuandanGameSurface::tabletTable, u"guandan-mode-tablet-table"_s},
    };
    for (const auto &mode : modes) {
        // The value is copied for the lambda because the array of modes is local and gone by the
        // time a tile is tapped.
        const GuandanGameSurface surface = mode.surface;
        auto *tile = new TappableCard(
            [this, surface] {
                if (_actions.setSurface)
                    _actions.setSurface(surface);
            },
            _header);
        tile->setAccessibleName(mode.title);
        tile->setProperty("key", mode.key);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        auto *icon = new QLabel(tile);
        icon->setPixmap(makeIcon(mode.icon, chrome::darkGreen(), 30).pixmap(30, 30));
        row->addWidget(icon);
        auto *text = new QVBoxLayout;
        text->addWidget(plainLabel(mode.title, 17, QFont::Black, u"#14241F"_s, tile));
        auto *description =
            plainLabel(mode.description, 13, QFont::Medium, u"rgba(20,36,31,166)"_s, tile);
        description->setWordWrap(true);
        // Caps the wrapped description at two lines; a line spacing of 17, for example, allows 36
        // pixels.
        description->setMaximumHeight(QFontMetrics(description->font()).lineSpacing() * 2 + 2);
        text->addWidget(description);
        row->addLayout(text, 1);
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);
    // The heading of the room list belongs to the header, so it stays in place when only the rooms
    // are rebuilt.
    column->addWidget(plainLabel(u"附近牌桌"_s, 17, QFont::Black, u"#103C32"_s, _header));
    _column->insertWidget(0, _header);
}

void GuandanLobby::rebuildRooms()
{
    delete _rooms;
    // The stored row pointers refer to children of the widget just deleted, so they are dropped
    // before new ones are collected.
    _rows.clear();
    _rooms = new QWidget(_page);
    auto *list = new QVBoxLayout(_rooms);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    if (_snapshot.nearbyRooms.isEmpty()) {
        auto *empty = new QWidget(_rooms);
        empty->setObjectName(u"guandan-lobby-empty"_s);
        auto *column = new QVBoxLayout(empty);
        column->setContentsMargins(0, 24, 0, 24);
        column->setAlignment(Qt::AlignHCenter);
        auto *icon = new QLabel(empty);
        icon->setPixmap(makeIcon(IconKind::wifiFind, chrome::darkGreen(), 40).pixmap(40, 40));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *title = plainLabel(u"暂无附近真实牌桌"_s, 16, QFont::Bold, u"#14241F"_s, empty);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto *hint = plainLabel(u"同一局域网内开桌后会自动出现"_s, 13, QFont::Medium,
                                u"rgba(20,36,31,166)"_s, empty);
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        column->addWidget(hint);
        list->addWidget(empty);
    }
    for (const GuandanLobbyRoom &room : _snapshot.nearbyRooms) {
        auto *row = new TappableCard(
            _actions.joinRoom ? std::function<void()>([this, room] { _actions.joinRoom(room); })
                              : std::function<void()>(),
            _rooms);
        row->setProperty("key", QString(u"guandan-room-"_s + room.id));
        row->setAccessibleName(room.title);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(12);
        line->addWidget(new SeatRing(room.playerCount, room.capacity, row));
        auto *text = new QVBoxLayout;
        text->setSpacing(3);
        auto *title = plainLabel(room.title, 16, QFont::Black, u"#14241F"_s, row);
        // Ignoring the label's width hint stops a long title from widening the row, which matters
        // because the page has no horizontal scroll bar.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->addWidget(title);
        auto *facts = plainLabel(u"房主 "_s + room.hostName + u" · "_s + room.levelLabel, 12,
                                 QFont::Medium, u"rgba(20,36,31,166)"_s, row);
        facts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->addWidget(facts);
        auto *pills = new QWidget(row);
        auto *pillFlow = new GuandanFlowLayout(pills, 6);
        // The first three pills appear only when they apply, while hints and card counting are
        // stated either way. A password room open to strangers with 2 robots, hints and no
        // counting reads 密码, 机器人 2, 提示, 无记牌.
        QStringList pillTexts;
        if (room.requiresPassword)
            pillTexts.append(u"密码"_s);
        if (!room.allowStrangers)
            pillTexts.append(u"仅熟人"_s);
        if (room.robotCount > 0)
            pillTexts.append(u"机器人 "_s + QString::number(room.robotCount));
        pillTexts.append(room.allowHints ? u"提示"_s : u"无提示"_s);
        pillTexts.append(room.allowCardCounting ? u"记牌"_s : u"无记牌"_s);
        for (const QString &pillText : pillTexts) {
            auto *pill = new chrome::Chip(chrome::Chip::Style::mini, pills);
            pill->setText(pillText);
            pillFlow->addWidget(pill);
        }
        row->setProperty("pills", pillTexts);
        text->addWidget(pills);
        line->addLayout(text, 1);
        auto *status = new chrome::Chip(chrome::Chip::Style::status, row);
        status->setText(room.statusLabel);
        line->addWidget(status);
        auto *chevron = new QLabel(row);
        chevron->setPixmap(makeIcon(IconKind::chevronRight, chrome::ink(), 20).pixmap(20, 20));
        line->addWidget(chevron);
        list->addWidget(row);
        _rows.append(row);
    }
    // The header sits at index 0, so the list lands at 1, ahead of the stretch. If there were no
    // header, indexOf would return -1 and the list would go in at 0.
    _column->insertWidget(_column->indexOf(_header) + 1, _rooms);
}

} // namespace vantrel
