#include "presentation/games/guandan/guandan_tablet_table.h"

#include "presentation/games/guandan/guandan_card_item.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QAbstractButton>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace table = guandan_table;
namespace chrome = guandan_chrome;

// One seat panel of the tablet table.
class GuandanTabletSeatItem : public QGraphicsObject
{
public:
    GuandanTabletSeatItem() { setCacheMode(QGraphicsItem::DeviceCoordinateCache); }

    void setSeat(const GuandanPlayerHud &player, bool counting, int seconds, qreal width)
    {
        prepareGeometryChange();
        _player = player;
        _counting = counting;
        _seconds = seconds;
        _width = width;
        setToolTip(lowHandLabel());
        update();
    }
    const GuandanPlayerHud &player() const { return _player; }
    bool isEmptySeat() const { return table::isEmptyTabletSeat(_player); }
    bool showsLowHand() const
    {
        return _counting && _player.cardsLeft > 0 && _player.cardsLeft <= 2;
    }
    // The low-hand badge's accessible label; empty without the badge.
    QString lowHandLabel() const
    {
        if (!showsLowHand())
            return {};
        return u"低牌数提醒："_s + _player.name + u"剩"_s + QString::number(_player.cardsLeft) +
               u"张"_s;
    }

    QRectF boundingRect() const override { return QRectF(0, -16, _width, 128); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const bool empty = isEmptySeat();
        painter->setOpacity(empty ? 0.55 : 1.0);
        const QRectF box(0.5, 0.5, _width - 1, 111);
        painter->setPen(QPen(_player.isCurrentTurn ? chrome::alpha(chrome::gold(), 0.9)
                                                   : chrome::alpha(Qt::white, 0.18),
                             _player.isCurrentTurn ? 2 : 1));
        painter->setBrush(chrome::alpha(QColor::fromRgba(0xFF0A1F19), 0.66));
        painter->drawRoundedRect(box, 14, 14);
        const QRectF avatar(12, 12, 56, 56);
        chrome::paintPremiumAvatar(*painter, avatar,
                                   _player.seatLabel.isEmpty() ? u"空"_s : _player.seatLabel,
                                   _player.isCurrentTurn, _player.isRobot, _player.avatarPath);
        chrome::paintHeadgear(*painter, avatar, _player.place, 40);
        qreal x = avatar.right();
        if (_player.isCurrentTurn) {
            chrome::paintTurnTimer(*painter, QRectF(x + 5, 14, 52, 52), _seconds);
            x += 5 + 52;
        }
        x += 9;
        const qreal textWidth = std::max(0.0, _width - 12 - 54 - 8 - x);
        painter->setPen(Qt::white);
        painter->setFont(chrome::tableFont(15, QFont::Bold));
        QString name =
            QFontMetrics(painter->font()).elidedText(_player.name, Qt::ElideRight, int(textWidth));
        painter->drawText(QRectF(x, 16, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!_player.placeLabel.isEmpty()) {
            const qreal nameWidth = QFontMetricsF(painter->font()).horizontalAdvance(name);
            painter->setFont(chrome::tableFont(10, QFont::Black));
            const qreal w =
                QFontMetricsF(painter->font()).horizontalAdvance(_player.placeLabel) + 16;
            const QRectF chip(std::min(x + nameWidth + 6, x + textWidth - w), 18, w, 18);
            painter->setPen(QPen(chrome::alpha(Qt::white, 0.72), 1));
            painter->setBrush(chrome::alpha(chrome::gold(), 0.92));
            painter->drawRoundedRect(chip, 9, 9);
            painter->setPen(chrome::ink());
            painter->drawText(chip, Qt::AlignCenter, _player.placeLabel);
        }
        painter->setPen(chrome::alpha(Qt::white, 0.62));
        painter->setFont(chrome::tableFont(12, QFont::Medium));
        painter->drawText(QRectF(x, 42, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                          _player.isDelegated ? u"机器人托管"_s : _player.teamLabel);
        // Hand count: three small backs and the count.
        const QRectF badge(_width - 12 - 54, 16, 54, 48);
        const QPixmap back = guandan_art::card(std::nullopt, QSizeF(18, 26),
                                               painter->device()->devicePixelRatioF(), false);
        const qreal m = guandan_art::shadowMargin;
        const qreal backOpacity = empty ? 0.28 : 0.72;
        painter->setOpacity(painter->opacity() * backOpacity);
        const int lefts[] = {9, 14, 19};
        const int tops[] = {8, 7, 6};
        for (int i = 0; i < 3; ++i)
            painter->drawPixmap(QPointF(badge.left() + lefts[i] - m, badge.top() + tops[i] - m),
                                back);
        painter->setOpacity(empty ? 0.55 : 1.0);
        painter->setPen(Qt::white);
        painter->setFont(chrome::tableFont(15, QFont::Black));
        painter->drawText(badge, Qt::AlignRight | Qt::AlignBottom,
                          empty ? u"--"_s : QString::number(_player.cardsLeft));
        // Second row: seat pill, action tag, low-hand badge.
        const QString pillText = _player.seatLabel.isEmpty() ? u"待入座"_s : _player.seatLabel;
        painter->setFont(chrome::tableFont(11, QFont::Bold));
        const qreal pillW =
            std::min(72.0, QFontMetricsF(painter->font()).horizontalAdvance(pillText) + 20);
        const QRectF pill(12, 76, pillW, 22);
        painter->setPen(QPen(chrome::alpha(Qt::white, 0.2), 1));
        painter->setBrush(chrome::alpha(Qt::white, 0.1));
        painter->drawRoundedRect(pill, 11, 11);
        painter->setPen(Qt::white);
        painter->drawText(
            pill, Qt::AlignCenter,
            QFontMetrics(painter->font()).elidedText(pillText, Qt::ElideRight, int(pillW - 10)));
        qreal right = _width - 12;
        if (showsLowHand()) {
            const QColor colour = _player.cardsLeft == 1 ? chrome::red() : chrome::gold();
            const QRectF alert(right - 44, 76, 44, 22);
            painter->setPen(Qt::NoPen);
            painter->setBrush(chrome::alpha(colour, _player.isCurrentTurn ? 0.34 : 0.9));
            painter->drawRoundedRect(alert, 11, 11);
            painter->setPen(_player.isCurrentTurn ? chrome::ink() : QColor(Qt::white));
            painter->setFont(chrome::tableFont(12, QFont::Black));
            painter->drawText(alert, Qt::AlignCenter, u"剩"_s + QString::number(_player.cardsLeft));
            right -= 44 + 6;
        }
        if (!_player.actionLabel.isEmpty()) {
            painter->setFont(chrome::tableFont(11, QFont::ExtraBold));
            const qreal tagW =
                std::min(QFontMetricsF(painter->font()).horizontalAdvance(_player.actionLabel) + 16,
                         std::max(0.0, right - pill.right() - 8));
            const QRectF tag(right - tagW, 76, tagW, 22);
            painter->setPen(Qt::NoPen);
            painter->setBrush(chrome::alpha(Qt::white, 0.16));
            painter->drawRoundedRect(tag, 8, 8);
            painter->setPen(Qt::white);
            painter->drawText(tag, Qt::AlignCenter,
                              QFontMetrics(painter->font())
                                  .elidedText(_player.actionLabel, Qt::ElideRight, int(tagW - 8)));
        }
    }

private:
    GuandanPlayerHud _player;
    bool _counting = false;
    int _seconds = 0;
    qreal _width = 216;
};

// The centre pot: phase badge, the trick area, the notice and the level.
class GuandanPotItem : public QGraphicsObject
{
public:
    GuandanPotItem() { setObjectName(u"guandan-center-table-pot"_s); }
    void setPot(const GuandanGameSnapshot &snapshot, QSizeF size, qreal trickHeight)
    {
        prepareGeometryChange();
        _phase = snapshot.phaseLabel;
        _notice = snapshot.notice;
        _level = snapshot.levelLabel;
        _empty = snapshot.lastTrickCards.isEmpty();
        _size = size;
        _trickHeight = trickHeight;
        update();
    }
    bool showsEmptyTrick() const { return _empty; }
    QRectF trickArea() const { return QRectF(0, 44, _size.width(), _trickHeight + 6); }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), _size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(chrome::alpha(Qt::white, 0.14), 1));
        painter->setBrush(chrome::alpha(QColor::fromRgba(0xFF082019), 0.42));
        painter->drawRoundedRect(box, 18, 18);
        painter->setFont(chrome::tableFont(12, QFont::Bold));
        const qreal phaseW = QFontMetricsF(painter->font()).horizontalAdvance(_phase) + 22;
        const QRectF phase(14, 12, std::min(phaseW, box.width() - 28), 24);
        painter->setPen(QPen(chrome::alpha(chrome::gold(), 0.6), 1));
        painter->setBrush(chrome::alpha(chrome::gold(), 0.24));
        painter->drawRoundedRect(phase, 12, 12);
        painter->setPen(Qt::white);
        painter->drawText(phase, Qt::AlignCenter, _phase);
        const QRectF trick = trickArea();
        QRadialGradient glow(trick.center(), trick.width() / 2);
        glow.setColorAt(0, chrome::alpha(chrome::gold(), 0.12));
        glow.setColorAt(1, Qt::transparent);
        painter->fillRect(trick, glow);
        if (_empty) {
            painter->setPen(chrome::alpha(Qt::white, 0.7));
            painter->setFont(chrome::tableFont(15, QFont::DemiBold));
            painter->drawText(trick, Qt::AlignCenter, u"等待新一轮出牌"_s);
        }
        painter->setPen(Qt::white);
        painter->setFont(chrome::tableFont(14, QFont::Bold));
        const QRectF notice(16, trick.bottom() + 6, box.width() - 32, 40);
        const QStringList lines = chrome::twoLines(_notice, painter->font(), notice.width());
        const qreal step = QFontMetricsF(painter->font()).lineSpacing();
        for (int i = 0; i < lines.size(); ++i)
            painter->drawText(QRectF(notice.left(), notice.top() + i * step, notice.width(), step),
                              Qt::AlignCenter, lines.at(i));
        painter->setFont(chrome::tableFont(13, QFont::ExtraBold));
        const qreal levelW = QFontMetricsF(painter->font()).horizontalAdvance(_level) + 26;
        const QRectF level((box.width() - levelW) / 2, notice.bottom() + 6, levelW, 28);
        painter->setPen(QPen(chrome::alpha(Qt::white, 0.2), 1));
        painter->setBrush(chrome::alpha(Qt::white, 0.16));
        painter->drawRoundedRect(level, 8, 8);
        painter->setPen(Qt::white);
        painter->drawText(level, Qt::AlignCenter, _level);
    }

private:
    QString _phase;
    QString _notice;
    QString _level;
    bool _empty = true;
    QSizeF _size;
    qreal _trickHeight = 0;
};

GuandanTabletStage::GuandanTabletStage(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(u"guandan-table-stage"_s);
    _scene = new QGraphicsScene(this);
    setScene(_scene);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(u"background: transparent"_s);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    for (int i = 0; i < 4; ++i) {
        _seats[i] = new GuandanTabletSeatItem;
        _scene->addItem(_seats[i]);
    }
    _seats[int(GuandanSeat::east)]->setObjectName(u"guandan-table-seat-east"_s);
    _seats[int(GuandanSeat::west)]->setObjectName(u"guandan-table-seat-west"_s);
    _seats[int(GuandanSeat::north)]->setObjectName(u"guandan-table-seat-north"_s);
    _seats[int(GuandanSeat::south)]->setObjectName(u"guandan-table-seat-south"_s);
    _pot = new GuandanPotItem;
    _scene->addItem(_pot);
}

GuandanTabletStage::~GuandanTabletStage() = default;

void GuandanTabletStage::apply(const GuandanGameSnapshot &snapshot)
{
    _snapshot = snapshot;
    layoutStage();
}

void GuandanTabletStage::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    layoutStage();
}

void GuandanTabletStage::layoutStage()
{
    const qreal W = viewport()->width();
    const qreal H = viewport()->height();
    _scene->setSceneRect(0, 0, W, H);
    const qreal w = table::clampTo(W / 13, 52, 72);
    const qreal panelHeight = 112;
    const qreal north = table::clampTo(0.3 * W, 280, 390);
    const qreal side = table::clampTo(0.2 * W, 216, 272);
    const qreal south = table::clampTo(0.31 * W, 290, 410);
    const auto set = [&](GuandanSeat seat, qreal width, QPointF at) {
        GuandanTabletSeatItem *item = _seats[int(seat)];
        item->setSeat(table::tabletPlayerForSeat(_snapshot, seat), _snapshot.allowCardCounting,
                      _snapshot.remainingSeconds, width);
        item->setPos(at);
    };
    set(GuandanSeat::north, north, QPointF((W - north) / 2, table::clampTo(0.045 * H, 18, 38)));
    set(GuandanSeat::east, side, QPointF(W - side, (H - panelHeight) / 2));
    set(GuandanSeat::south, south,
        QPointF((W - south) / 2, H - table::clampTo(0.045 * H, 18, 42) - panelHeight));
    set(GuandanSeat::west, side, QPointF(0, (H - panelHeight) / 2));

    // The pot between the side panels, at least 390 and at most 640 wide.
    const qreal trickHeight = 1.45 * w;
    const qreal potWidth = table::clampTo(W - 2 * side - 40, 390, 640);
    const QSizeF potSize(potWidth, 44 + trickHeight + 6 + 6 + 40 + 6 + 28 + 14);
    _pot->setPot(_snapshot, potSize, trickHeight);
    _pot->setPos((W - potSize.width()) / 2, (H - potSize.height()) / 2);

    const QList<GuandanCard> &cards = _snapshot.lastTrickCards;
    syncCardItems(_scene, _trick, cards);
    const QRectF area = _pot->trickArea().translated(_pot->pos());
    const qreal step =
        cards.size() > 1 ? std::min(w + 8, (area.width() - 24 - w) / (cards.size() - 1)) : 0;
    const qreal span = (cards.size() - 1) * step + w;
    for (int i = 0; i < cards.size(); ++i) {
        _trick.at(i)->setLook(QSizeF(w, table::cardAspect * w), devicePixelRatioF(), false);
        _trick.at(i)->setPos(area.center().x() - span / 2 + i * step, area.top() + 3);
        _trick.at(i)->setZValue(5 + i);
    }
}

GuandanTabletTable::GuandanTabletTable(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"guandan-tablet-table"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(10);
    auto *bar = new QWidget(this);
    bar->setObjectName(u"guandan-table-hud-bar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(u"#guandan-table-hud-bar { background: rgba(6,20,16,160);"
                       " border: 1px solid rgba(255,255,255,28); border-radius: 14px; }"_s);
    bar->setFixedHeight(66);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 10, 6);
    row->setSpacing(8);
    auto *back = chrome::iconButton(IconKind::chevronLeft, u"返回"_s,
                                    u"guandan-table-back-button"_s, true, bar);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (_actions.leave)
            _actions.leave();
    });
    row->addWidget(back);
    _scoreboard = new chrome::TeamLevelScoreboard(bar);
    row->addWidget(_scoreboard);
    _title = new QLabel(bar);
    _title->setTextFormat(Qt::PlainText);
    _title->setFont(chrome::tableFont(18, QFont::Bold));
    _title->setStyleSheet(u"color: white"_s);
    _title->setMinimumWidth(40);
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(_title, 1);
    _room = new chrome::Chip(chrome::Chip::Style::metric, bar);
    _room->setIcon(IconKind::note);
    _host = new chrome::Chip(chrome::Chip::Style::host, bar);
    _host->setIcon(IconKind::verifiedUser);
    _host->setMaximumTextWidth(180);
    _level = new chrome::Chip(chrome::Chip::Style::metric, bar);
    _level->setIcon(IconKind::arrowUp);
    _phase = new chrome::Chip(chrome::Chip::Style::metric, bar);
    _phase->setIcon(IconKind::schedule);
    for (QWidget *chip : {static_cast<QWidget *>(_room), static_cast<QWidget *>(_host),
                          static_cast<QWidget *>(_level), static_cast<QWidget *>(_phase)})
        row->addWidget(chip);
    auto *effects = chrome::iconButton(IconKind::tune, u"特效音效调试"_s,
                                       u"guandan-table-effects-button"_s, true, bar);
    connect(effects, &QAbstractButton::clicked, this, [this] {
        if (_actions.openEffectsDebug)
            _actions.openEffectsDebug();
    });
    _effects = effects;
    row->addWidget(effects);
    auto *phone = chrome::iconButton(IconKind::phone, u"手机手牌"_s,
                                     u"guandan-table-phone-button"_s, true, bar);
    connect(phone, &QAbstractButton::clicked, this, [this] {
        if (_actions.setSurface)
            _actions.setSurface(GuandanGameSurface::phonePlayer);
    });
    row->addWidget(phone);
    column->addWidget(bar);
    _stage = new GuandanTabletStage(this);
    column->addWidget(_stage, 1);
    _counter = new chrome::PlayedCardCounter(true, this);
    _counter->hide();
}

GuandanTabletTable::~GuandanTabletTable() = default;

void GuandanTabletTable::setActions(GuandanSurfaceActions actions)
{
    _actions = std::move(actions);
    _effects->setVisible(bool(_actions.openEffectsDebug));
}

QStringList GuandanTabletTable::barChips() const
{
    QStringList texts;
    for (const chrome::Chip *chip : {_room, _host, _level, _phase}) {
        if (!chip->isHidden())
            texts.append(chip->text());
    }
    return texts;
}

void GuandanTabletTable::apply(const GuandanGameSnapshot &snapshot)
{
    _snapshot = snapshot;
    _scoreboard->setLevels(snapshot.effectiveTeamLevels());
    _title->setText(snapshot.title);
    _room->setText(snapshot.roomId);
    _room->setVisible(table::shouldShowLandscapeRoomCode(snapshot));
    const QString host = snapshot.hostName.trimmed();
    _host->setText(u"房主 "_s + host);
    _host->setVisible(!host.isEmpty());
    _level->setText(snapshot.levelLabel);
    _phase->setText(snapshot.phaseLabel);
    _effects->setVisible(bool(_actions.openEffectsDebug));
    _stage->apply(snapshot);
    _counter->setVisible(snapshot.allowCardCounting);
    if (snapshot.allowCardCounting) {
        _counter->setRows(snapshot.playedRankCounts, 420);
        const QSize hint = _counter->sizeHint();
        _counter->setGeometry(width() - 28 - hint.width(), 86, hint.width(), hint.height());
        _counter->raise();
    }
}

void GuandanTabletTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _felt = QPixmap();
    apply(_snapshot);
}

void GuandanTabletTable::paintEvent(QPaintEvent *)
{
    if (_felt.isNull() || _felt.deviceIndependentSize().toSize() != size())
        _felt = guandan_art::felt(size(), devicePixelRatioF());
    QPainter(this).drawPixmap(0, 0, _felt);
}

} // namespace vantrel
