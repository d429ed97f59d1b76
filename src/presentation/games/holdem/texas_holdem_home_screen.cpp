/*
 * Draws the start page from a copy of the Model and reports clicks through the callbacks. No
 * widget is updated in place: apply stores a changed model and rebuild makes the whole content
 * anew, so the page depends only on _model, _wide and _callbacks. A resize rebuilds only when the
 * width crosses wideBreakpoint. Wide pages put the hero beside a fixed column with the rooms and
 * role cards; narrow ones stack everything. A click changes nothing here by itself; its effect
 * shows once a new model is applied.
 */
#include "presentation/games/holdem/texas_holdem_home_screen.h"

#include "presentation/games/holdem/texas_holdem_lobby_parts.h"
#include "presentation/kit/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

using namespace holdemlobby;

namespace {

// The wide table picture under a darkening gradient.
class HeroBackdrop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 18, 18);
        // The clip holds for the rest of the painting, so the picture, the plain fill and the
        // gradient all get the rounded corners.
        painter.setClipPath(clip);
        // Loaded at the first paint and then shared by every backdrop.
        static const QPixmap table(
            u":/assets/images/texas_holdem/table/table_reference_stage_wide_v1.png"_s);
        // Null when the resource is missing or cannot be decoded; a plain colour then stands in
        // under the same gradient.
        if (table.isNull()) {
            painter.fillRect(rect(), QColor(0x0B, 0x3D, 0x2A));
        } else {
            // Scales the picture to cover the widget and centres it, cutting off what sticks out.
            // A picture of 1600 by 800 in a widget of 800 by 600 becomes 1200 by 600 and starts at
            // x = -200, losing 200 at each side.
            const QSizeF cover =
                QSizeF(table.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target((width() - cover.width()) / 2, (height() - cover.height()) / 2,
                                cover.width(), cover.height());
            painter.drawPixmap(target, table, QRectF(table.rect()));
        }
        QLinearGradient darken(0, 0, 0, height());
        // Alpha rises from 60 to 220 of 255, about 24 to 86 percent, so it is darkest at the
        // bottom, where the hero puts its white text and buttons.
        darken.setColorAt(0, QColor(0, 0, 0, 60));
        darken.setColorAt(1, QColor(0, 0, 0, 220));
        painter.fillRect(rect(), darken);
    }
};

QPushButton *heroButton(const QString &text, const QString &key, bool filled, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setMinimumHeight(44);
    // Only the plain style has a disabled rule, since the refresh button is the one that gets
    // disabled. Both give keyboard focus a visible border of their own.
    button->setStyleSheet(
        filled ? u"QPushButton { background: #e2b95b; color: #1a1405; border-radius: 10px;"
                 " padding: 8px 18px; font-size: 15px; font-weight: 800; }"
                 " QPushButton:focus { border: 2px solid white; }"_s
               : u"QPushButton { background: rgba(0,0,0,120); color: white; border: 1px solid"
                 " rgba(255,255,255,90); border-radius: 10px; padding: 8px 18px; font-size: 15px;"
                 " font-weight: 700; } QPushButton:disabled { color: #888; }"
                 " QPushButton:focus { border: 2px solid #e2b95b; }"_s);
    return button;
}

QLabel *iconTile(IconKind icon, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(u"background: rgba(226,185,91,40); border-radius: 10px;"_s);
    // A 22 pixel icon centred in the 40 pixel tile leaves 9 pixels on each side.
    tile->setPixmap(makeIcon(icon, lobbyGold(), 22).pixmap(22, 22));
    return tile;
}

} // namespace

TexasHoldemHomeScreen::TexasHoldemHomeScreen(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), _callbacks(std::move(callbacks))
{
    // The scroll area is made once and stays; rebuild only swaps the widget inside it. The page is
    // empty until the first apply.
    _scroll = holdemlobby::lobbyScrollPage(this, u"texas-holdem-home-screen"_s);
}

QString TexasHoldemHomeScreen::emptyRoomsHint(const Model &model)
{
    // The order counts: a running search comes first, so the page does not say there are no rooms
    // while devices are still being asked.
    if (model.refreshing)
        return u"正在查找同一局域网里的德州扑克房间。"_s;
    if (model.hasRemoteDevices)
        return u"暂时没有已开的德州扑克房间，可以先开新房间。"_s;
    return u"附近设备上线后，已开的德州扑克房间会显示在这里。"_s;
}

void TexasHoldemHomeScreen::apply(const Model &model)
{
    // _built lets the first call through even if its model equals the default one, which would
    // otherwise leave the page blank. After that, equal models cost no rebuild.
    if (_built && model == _model)
        return;
    _model = model;
    rebuild();
}

void TexasHoldemHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before the first apply there is no model to draw, so resizes build nothing. Later ones on
    // the same side of the breakpoint are left to the layouts.
    if (_built && (event->size().width() >= wideBreakpoint) != _wide)
        rebuild();
}

void TexasHoldemHomeScreen::rebuild()
{
    _built = true;
    // Set before anything is built, because buildHeader and buildHero read it.
    _wide = width() >= wideBreakpoint;
    // Has no parent until setWidget hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setStyleSheet(u"background: transparent;"_s);
    auto *column = new QVBoxLayout(content);
    // buildHero subtracts these side margins, 56 in all when wide and 32 when narrow, so a change
    // here has to be made there too.
    column->setContentsMargins(_wide ? 28 : 16, 56, _wide ? 28 : 16, 24);
    column->setSpacing(20);
    column->addWidget(buildHeader(content));
    if (_model.notice) {
        QLabel *notice = lobbyLabel(*_model.notice, 14, true, Qt::white, content);
        notice->setObjectName(u"texas-holdem-home-notice"_s);
        notice->setWordWrap(true);
        notice->setStyleSheet(u"background: rgba(226,185,91,40); border-radius: 10px;"
                              " padding: 10px 14px; color: white;"_s);
        column->addWidget(notice);
    }
    // Shared by both layouts so the cards keep the same order; only the parent and the receiving
    // layout differ.
    const auto roleCards = [&](QWidget *owner, QBoxLayout *into) {
        into->addWidget(buildRoleCard(u"texas-holdem-home-role-phone"_s, int(IconKind::phone),
                                      u"手机玩家端"_s,
                                      u"底牌、下注、行动按钮只在自己设备上显示。"_s, owner));
        into->addWidget(buildRoleCard(u"texas-holdem-home-role-ipad"_s, int(IconKind::screen),
                                      u"iPad 公共桌面"_s,
                                      u"展示公共牌、底池、座位和行动光圈，不泄露底牌。"_s, owner));
        into->addWidget(buildRoleCard(u"texas-holdem-home-role-host"_s, int(IconKind::desktop),
                                      u"电脑主持端"_s,
                                      u"创建牌桌、设置盲注、管理重连和事件日志。"_s, owner));
    };
    if (_wide) {
        auto *body = new QHBoxLayout;
        body->setSpacing(20);
        // The stretch gives the hero the width left by the side column, and the top alignment
        // keeps both at the top when their heights differ.
        body->addWidget(buildHero(content), 1, Qt::AlignTop);
        auto *side = new QWidget(content);
        // buildHero counts on this width and on the spacing of 20 above when it works out its own.
        side->setFixedWidth(390);
        auto *sideColumn = new QVBoxLayout(side);
        sideColumn->setContentsMargins(0, 0, 0, 0);
        sideColumn->setSpacing(12);
        sideColumn->addWidget(buildRoomsPanel(side));
        roleCards(side, sideColumn);
        sideColumn->addStretch(1);
        body->addWidget(side, 0, Qt::AlignTop);
        column->addLayout(body);
    } else {
        column->addWidget(buildHero(content));
        column->addWidget(buildRoomsPanel(content));
        roleCards(content, column);
    }
    column->addStretch(1);
    // Taken out first because setWidget would delete the old content at once. With deleteLater, a
    // rebuild that starts from a click in the old page does not destroy the button while its
    // signal is still being handled. The first rebuild finds no old widget.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(content);
    if (old)
        old->deleteLater();
}

QWidget *TexasHoldemHomeScreen::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconTile(IconKind::gamepad, header), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    QLabel *title =
        lobbyLabel(_wide ? u"Vantrel 德州扑克"_s : u"德州扑克"_s, 24, true, Qt::white, header);
    title->setObjectName(u"texas-holdem-home-title"_s);
    texts->addWidget(title);
    QLabel *subtitle = lobbyLabel(u"附近局域网牌桌 · 手机私密操作 · iPad 公共桌面 · 电脑主持"_s, 13,
                                  false, QColor(0xB8, 0xBE, 0xBA), header);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // The button exists only when there is a callback, which is why its handler calls it unchecked
    // while the other buttons test theirs first.
    if (_callbacks.onClose) {
        auto *close = new QToolButton(header);
        close->setObjectName(u"texas-holdem-home-close-button"_s);
        close->setToolTip(u"关闭德州扑克"_s);
        close->setIcon(makeIcon(IconKind::close, Qt::white, 20));
        close->setFixedSize(40, 40);
        close->setStyleSheet(
            u"QToolButton { background: rgba(255,255,255,20); border-radius: 20px; }"
            " QToolButton:focus { border: 2px solid #e2b95b; }"_s);
        connect(close, &QToolButton::clicked, this, [this] { _callbacks.onClose(); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return header;
}

QWidget *TexasHoldemHomeScreen::buildHero(QWidget *parent)
{
    auto *hero = new HeroBackdrop(parent);
    hero->setObjectName(u"texas-holdem-home-hero"_s);
    // The width the hero will get, worked out before the layout has run. A wide page of 1200
    // leaves 1200 - 56 - 390 - 20 = 734 and the height is 610; a narrow one of 400 leaves 368 and
    // the height is 430.
    const int available = _wide ? width() - 56 - 390 - 20 : width() - 32;
    hero->setFixedHeight(available < 560 ? 430 : 610);
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto *live = new QLabel(u"● LAN-FIRST TABLE"_s, hero);
    live->setStyleSheet(u"color: white; background: rgba(0,0,0,140); border-radius: 12px;"
                        " padding: 4px 10px; font-size: 11px; font-weight: 800;"_s);
    auto *liveRow = new QHBoxLayout;
    liveRow->addWidget(live);
    liveRow->addStretch(1);
    column->addLayout(liveRow);
    // Takes up the free height, so the badge stays at the top and the text and buttons sit at the
    // bottom.
    column->addStretch(1);
    QLabel *headline = lobbyLabel(u"开新房间，或加入附近牌桌"_s, 30, true, Qt::white, hero);
    headline->setWordWrap(true);
    column->addWidget(headline);
    QLabel *text = lobbyLabel(
        u"这里先处理房间：电脑或平板可以开桌主持，同一局域网内已经开好的德州扑克房间会显示在右侧，手机可以直接加入。"_s,
        14, false, QColor(0xE1, 0xE6, 0xE3), hero);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    QPushButton *create =
        heroButton(u"开新房间"_s, u"texas-holdem-home-create-room-button"_s, true, hero);
    create->setIcon(makeIcon(IconKind::add, QColor(0x1A, 0x14, 0x05), 18));
    connect(create, &QPushButton::clicked, this, [this] {
        if (_callbacks.onCreateRoom)
            _callbacks.onCreateRoom();
    });
    actions->addWidget(create);
    // Label, icon and enabled state all follow the model. While a pass runs, the hourglass in the
    // text takes the place of the icon and the button cannot be pressed again.
    QPushButton *refresh = heroButton(_model.refreshing ? u"⌛ 刷新中"_s : u"找附近房间"_s,
                                      u"texas-holdem-home-refresh-rooms-button"_s, false, hero);
    if (!_model.refreshing)
        refresh->setIcon(makeIcon(IconKind::refresh, Qt::white, 18));
    refresh->setEnabled(!_model.refreshing);
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (_callbacks.onRefreshRooms)
            _callbacks.onRefreshRooms();
    });
    actions->addWidget(refresh);
    QLabel *privacy = lobbyLabel(u"未摊牌底牌不上公屏"_s, 12, true, lobbyPaleGold(), hero);
    privacy->setStyleSheet(u"color: #f6e3b0; background: rgba(0,0,0,140); border-radius: 12px;"
                           " padding: 4px 10px;"_s);
    actions->addWidget(privacy);
    actions->addStretch(1);
    column->addLayout(actions);
    return hero;
}

QWidget *TexasHoldemHomeScreen::buildRoomsPanel(QWidget *parent)
{
    QWidget *panel = lobbyGlassPanel(parent);
    panel->setObjectName(u"texas-holdem-home-nearby-rooms-section"_s);
    // Selecting by object name keeps the border and background off the labels and buttons inside,
    // so this name has to match the one set above.
    panel->setStyleSheet(
        u"#texas-holdem-home-nearby-rooms-section { background: rgba(20,23,22,235);"
        " border: 1px solid rgba(226,185,91,60); border-radius: 14px; }"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(iconTile(IconKind::hotspot, panel));
    header->addWidget(lobbyLabel(u"附近房间"_s, 16, true, Qt::white, panel), 1);
    auto *refresh = new QToolButton(panel);
    refresh->setObjectName(u"texas-holdem-home-room-refresh-icon"_s);
    refresh->setToolTip(_model.refreshing ? u"刷新中"_s : u"刷新附近房间"_s);
    refresh->setIcon(
        makeIcon(_model.refreshing ? IconKind::schedule : IconKind::refresh, lobbyGold(), 20));
    refresh->setEnabled(!_model.refreshing);
    refresh->setStyleSheet(
        u"QToolButton { background: transparent; border-radius: 16px; padding: 6px; }"
        " QToolButton:focus { border: 2px solid #e2b95b; }"_s);
    connect(refresh, &QToolButton::clicked, this, [this] {
        if (_callbacks.onRefreshRooms)
            _callbacks.onRefreshRooms();
    });
    header->addWidget(refresh);
    column->addLayout(header);
    // Rooms past maximumRooms are left out, the earliest in the list being kept. The cast brings
    // Qt's wider size type down to the int that std::min is told to use.
    const int shown = std::min<int>(maximumRooms, int(_model.rooms.size()));
    for (int i = 0; i < shown; ++i) {
        // A copy for the click handler to hold: the next apply replaces _model, and a reference
        // into its list would then point at nothing.
        const TexasHoldemLanRoomAnnouncement room = _model.rooms.at(i);
        column->addWidget(holdemRoomJoinRow(
            room, false, u"texas-holdem-home-join-room-"_s,
            [this, room] {
                if (_callbacks.onJoinRoom)
                    _callbacks.onJoinRoom(room);
            },
            panel));
    }
    // Read from the same model as the rows, so the hint appears only when no row was added.
    if (shown == 0) {
        QLabel *hint =
            lobbyLabel(emptyRoomsHint(_model), 13, false, QColor(0xB8, 0xBE, 0xBA), panel);
        hint->setObjectName(u"texas-holdem-home-empty-rooms-hint"_s);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    return panel;
}

QWidget *TexasHoldemHomeScreen::buildRoleCard(const QString &key, int icon, const QString &title,
                                              const QString &text, QWidget *parent)
{
    QWidget *card = lobbyGlassPanel(parent);
    card->setObjectName(key);
    // The key goes into the selector, so each card's frame applies to that card and not to the
    // widgets inside it.
    card->setStyleSheet(u"#%1 { background: rgba(20,23,22,235); border: 1px solid"
                        " rgba(226,185,91,60); border-radius: 14px; }"_s.arg(key));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // The icon kind travels as an int through buildRoleCard's signature and is turned back here,
    // so callers must pass the value of an IconKind.
    row->addWidget(iconTile(IconKind(icon), card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lobbyLabel(title, 14, true, Qt::white, card));
    QLabel *body = lobbyLabel(text, 12, false, QColor(0xB8, 0xBE, 0xBA), card);
    body->setWordWrap(true);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    return card;
}

} // namespace vantrel
