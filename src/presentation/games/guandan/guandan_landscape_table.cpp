/*
 * Draws the landscape table in two layers: seats, played cards, tags and effects are items of one
 * graphics scene, while the rail, counter, turn buttons, hand, dock and ready button are child
 * widgets lying over it. The constructor creates them once; later calls only update, move, show or
 * hide them. apply() stores the snapshot and the selection and lays everything out from these, and
 * a resize does the same with the stored values. Within layoutAll() the rail comes first, as the
 * partner's seat is placed by the rail's actual size. Taps leave through the callbacks in
 * _actions.
 */
#include "presentation/games/guandan/guandan_landscape_table.h"

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_hand_view.h"
#include "presentation/games/guandan/guandan_surface_effects.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace table = guandan_table;
namespace chrome = guandan_chrome;

// One seat's panel: avatar (with the turn timer), name and one status line.
// A free seat that may be chosen is tinted green and reports a tap.
class GuandanLandscapeSeatItem : public QGraphicsObject
{
public:
    // Keeps the painted seat as a pixmap in device pixels, so that moving it or redrawing the
    // scene around it does not run paint() again until update() is called.
    GuandanLandscapeSeatItem() { setCacheMode(QGraphicsItem::DeviceCoordinateCache); }

    std::function<void(GuandanSeat)> onChoose;

    void setSeat(const GuandanPlayerHud &player, const QString &label, int seconds,
                 bool seatActionGiven, qreal width)
    {
        // A seat can be chosen only if the table has an action for changing seats and the rules
        // offer this seat; otherwise the item stays plain and lets taps pass.
        const auto choice = seatActionGiven ? table::seatChoiceFor(player) : std::nullopt;
        // The name is set before the early return, so it is written on every call. A caller that
        // wants another name has to set it again afterwards, as layoutStage() does for the local
        // seat.
        setObjectName(choice ? u"guandan-landscape-seat-"_s + toWire(*choice)
                             : u"guandan-landscape-avatar-"_s + player.id);
        // Unchanged seats keep their cached picture (a drag rebuilds the table often).
        if (player == _player && label == _label && seconds == _seconds && width == _width &&
            choice == _choice)
            return;
        // boundingRect() depends on _width, so the scene must hear of the change before the new
        // value is stored; otherwise it would go on using the old area.
        prepareGeometryChange();
        _player = player;
        _label = label;
        _seconds = seconds;
        _width = width;
        _choice = choice;
        setToolTip(_choice ? u"选择座位"_s : QString());
        setCursor(_choice ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    const GuandanPlayerHud &player() const { return _player; }
    bool isChoosable() const { return _choice.has_value(); }
    // The first case that fits wins: a free seat on offer, then a delegated player, then the
    // number of cards left, and "待" when there are none.
    QString statusLine() const
    {
        if (_choice && _player.isPlaceholder())
            return u"入座"_s;
        if (_player.isDelegated)
            return u"机器人托管"_s;
        if (_player.cardsLeft > 0)
            return QString::number(_player.cardsLeft);
        return u"待"_s;
    }

    // Reaches from -4 to 74, so 4 pixels past the 70-pixel panel above and below. Whatever paint()
    // draws must stay inside, as the cached picture is no larger than this.
    QRectF boundingRect() const override { return QRectF(0, -4, _width, 78); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the middle of a 1-pixel border on the pixel grid, which keeps
        // the line sharp and inside the panel.
        const QRectF panel(0.5, 0.5, _width - 1, 69);
        if (_choice) {
            painter->setPen(QPen(chrome::alpha(chrome::green(), 0.9), 1.6));
            painter->setBrush(chrome::alpha(chrome::green(), 0.28));
        } else {
            painter->setPen(QPen(chrome::alpha(Qt::white, 0.16), 1));
            painter->setBrush(chrome::alpha(QColor::fromRgba(0xFF0A1F19), 0.62));
        }
        painter->drawRoundedRect(panel, 12, 12);
        const bool turn = _player.isCurrentTurn;
        const QRectF avatar(7, 7, 56, 56);
        chrome::paintPremiumAvatar(*painter, avatar, _label, turn || _player.isLocal,
                                   _player.isRobot, _player.avatarPath);
        chrome::paintHeadgear(*painter, avatar, _player.place, 38);
        if (turn)
            chrome::paintTurnTimer(*painter, QRectF(7 + 74 - 42, 7 + 56 - 42 + 3, 42, 42),
                                   _seconds);
        // The text starts at 87 during a turn and at 69 otherwise, because the timer reaches to
        // 81, past the avatar's edge at 63. On a panel 156 wide this leaves min(54, 63) = 54 or
        // min(82, 81) = 81 pixels; a panel that is too narrow gives 0 and not a negative width.
        const qreal textLeft = 7 + (turn ? 74 : 56) + 6;
        const qreal textWidth =
            std::max(0.0, std::min<qreal>(turn ? 54 : 82, _width - textLeft - 6));
        painter->setFont(chrome::tableFont(14, QFont::Bold));
        painter->setPen(Qt::white);
        const QFontMetrics fm(painter->font());
        painter->drawText(QRectF(textLeft, 12, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(_player.name, Qt::ElideRight, int(textWidth)));
        // A place label takes the place of the status line, so the card count or "待" is no longer
        // drawn once it is there.
        if (!_player.placeLabel.isEmpty()) {
            const QRectF chip(textLeft, 38, std::min(textWidth, 44.0), 18);
            painter->setPen(QPen(chrome::alpha(Qt::white, 0.72), 1));
            painter->setBrush(chrome::alpha(chrome::gold(), 0.92));
            painter->drawRoundedRect(chip, 9, 9);
            painter->setPen(chrome::ink());
            painter->setFont(chrome::tableFont(10, QFont::Black));
            painter->drawText(chip, Qt::AlignCenter, _player.placeLabel);
        } else {
            painter->setFont(chrome::tableFont(12, QFont::DemiBold));
            painter->setPen(chrome::alpha(Qt::white, 0.78));
            painter->drawText(QRectF(textLeft, 36, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(painter->font())
                                  .elidedText(statusLine(), Qt::ElideRight, int(textWidth)));
        }
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // An item gets the release only if it accepted the press. Refusing it on a seat that
        // cannot be chosen also lets the press go on to what lies beneath.
        event->setAccepted(_choice.has_value());
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        // The release comes to the item that took the press wherever the pointer is by then, so
        // the position is tested again: sliding off the seat before letting go cancels the choice.
        if (_choice && boundingRect().contains(event->pos()) && onChoose)
            onChoose(*_choice);
    }

private:
    GuandanPlayerHud _player;
    QString _label;
    int _seconds = 0;
    qreal _width = 156;
    std::optional<GuandanSeat> _choice;
};

namespace {

// A player's last action label without cards, as a small tag on the felt.
class ActionTagItem : public QGraphicsObject
{
public:
    // An empty text hides the tag; layoutStage() uses this to clear it.
    void setText(const QString &text)
    {
        prepareGeometryChange();
        _text = text;
        setVisible(!text.isEmpty());
        update();
    }
    QRectF boundingRect() const override
    {
        // Must measure with the font that paint() uses, as the text would not fit its tag
        // otherwise. The 18 extra pixels leave 9 on either side.
        return QRectF(
            0, 0,
            QFontMetrics(chrome::tableFont(11, QFont::ExtraBold)).horizontalAdvance(_text) + 18,
            24);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(chrome::alpha(Qt::white, 0.16));
        painter->drawRoundedRect(boundingRect(), 8, 8);
        painter->setPen(Qt::white);
        painter->setFont(chrome::tableFont(11, QFont::ExtraBold));
        painter->drawText(boundingRect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
};

// Indexes into _seats and _played. The first four are the seats; localPlayed is used with _played
// alone, because the local player's cards lie in the centre band and not beside the seat.
enum Spot
{
    partnerSpot,
    leftSpot,
    rightSpot,
    localSpot,
    localPlayed
};

} // namespace

GuandanLandscapeTable::GuandanLandscapeTable(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(u"guandan-landscape-table"_s);
    _scene = new QGraphicsScene(this);
    setScene(_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCacheMode(QGraphicsView::CacheBackground);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    for (auto &seat : _seats) {
        seat = new GuandanLandscapeSeatItem;
        // Looks at _actions when the tap comes and not when the seat is made, so actions set later
        // take effect without connecting anything again.
        seat->onChoose = [this](GuandanSeat s) {
            if (_actions.changeSeat)
                _actions.changeSeat(s);
        };
        _scene->addItem(seat);
    }
    _seats[localSpot]->setObjectName(u"guandan-landscape-my-seat-spot"_s);
    for (auto &played : _played) {
        played = new GuandanTrickLandingItem;
        // Always drawn finished: one cached picture until the play changes.
        played->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        // Puts the plays above the seats and tags, which stay at the default level 0.
        played->setZValue(10);
        played->hide();
        _scene->addItem(played);
    }
    _effects = std::make_unique<GuandanPlayerSurfaceEffects>(
        _scene, guandan_effects::PlacementFlightSurface::landscapePlayer, 50);
    for (auto &tag : _tags) {
        tag = new ActionTagItem;
        tag->setVisible(false);
        _scene->addItem(tag);
    }

    // Status rail: back, the levels, the host, the counter's switch.
    _rail = new QFrame(this);
    _rail->setObjectName(u"guandan-landscape-status-rail"_s);
    _rail->setStyleSheet(u"#guandan-landscape-status-rail { background: rgba(6,20,16,150);"
                         " border: 1px solid rgba(255,255,255,30); border-radius: 10px; }"_s);
    auto *railRow = new QHBoxLayout(_rail);
    railRow->setContentsMargins(6, 4, 8, 4);
    railRow->setSpacing(6);
    auto *back = chrome::iconButton(IconKind::chevronLeft, u"返回"_s,
                                    u"guandan-landscape-back-button"_s, true, _rail);
    back->setFixedSize(30, 30);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (_actions.leave)
            _actions.leave();
    });
    railRow->addWidget(back);
    _scoreboard = new chrome::TeamLevelScoreboard(_rail);
    railRow->addWidget(_scoreboard);
    _hostChip = new chrome::Chip(chrome::Chip::Style::host, _rail);
    _hostChip->setIcon(IconKind::verifiedUser);
    _hostChip->setMaximumTextWidth(126);
    railRow->addWidget(_hostChip);
    auto *reveal = chrome::iconButton(IconKind::moreHoriz, u"显示记牌"_s,
                                      u"guandan-landscape-controls-reveal"_s, true, _rail);
    reveal->setFixedSize(30, 30);
    // Only the flag changes here; layoutChrome() then shows or hides the counter and renews the
    // switch's tooltip and accessible name from it.
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        _counterRevealed = !_counterRevealed;
        layoutChrome();
    });
    _revealButton = reveal;
    railRow->addWidget(reveal);

    _counter = new chrome::PlayedCardCounter(true, this);
    _counter->hide();

    _turnActions = new QWidget(this);
    _turnActions->setObjectName(u"guandan-landscape-turn-actions"_s);
    auto *turnRow = new QHBoxLayout(_turnActions);
    turnRow->setContentsMargins(0, 0, 0, 0);
    turnRow->setSpacing(8);
    _pass = new chrome::AssetActionButton(u"guandan-pass-action-button"_s, _turnActions);
    _pass->setLook(u"不要"_s, true, false, QSize(148, 60), 23);
    _hint = new chrome::AssetActionButton(u"guandan-hint-action-button"_s, _turnActions);
    _hint->setLook(u"提示"_s, true, false, QSize(148, 60), 23);
    // Gets no look yet, unlike its neighbours: its label depends on the snapshot, so
    // layoutChrome() sets it.
    _primary = new chrome::AssetActionButton(u"guandan-primary-action-button"_s, _turnActions);
    turnRow->addWidget(_pass);
    turnRow->addWidget(_hint);
    turnRow->addWidget(_primary);

    _hand = new GuandanHandView(this);
    _hand->setObjectName(u"guandan-landscape-hand-layer"_s);
    _hand->setCallbacks(handCallbacksFor(_actions));

    _dock = new QWidget(this);
    _dock->setObjectName(u"guandan-landscape-hand-dock"_s);
    _dock->setAttribute(Qt::WA_StyledBackground);
    _dock->setStyleSheet(u"#guandan-landscape-hand-dock { background: rgba(6,20,16,200);"
                         " border-top: 1px solid rgba(255,255,255,40); }"_s);
    auto *dockRow = new QHBoxLayout(_dock);
    dockRow->setContentsMargins(8, 2, 8, 2);
    dockRow->addStretch(1);
    _dockCounter = new chrome::Chip(chrome::Chip::Style::selected, _dock);
    dockRow->addWidget(_dockCounter);

    _ready = new chrome::AssetActionButton(u"guandan-ready-button"_s, this);
    _ready->setLook(u"准备"_s, false, true, QSize(184, 64), 26);
}

// Defined here, where GuandanPlayerSurfaceEffects is a complete type, which a unique_ptr needs to
// delete what it holds.
GuandanLandscapeTable::~GuandanLandscapeTable() = default;

QWidget *GuandanLandscapeTable::centeredReadyButton() const
{
    return _ready;
}

QWidget *GuandanLandscapeTable::counter() const
{
    return _counter;
}

void GuandanLandscapeTable::setAccessories(const GuandanAccessories &accessories)
{
    _accessories = accessories;
    for (QWidget *w : {accessories.game, accessories.bottom}) {
        // Giving a widget a new parent hides it, so show() has to follow. One that is already a
        // child is left alone, so a repeated call does not undo a visibility set elsewhere. An
        // empty slot is skipped.
        if (w && w->parentWidget() != this) {
            w->setParent(this);
            w->show();
        }
    }
    layoutChrome();
}

void GuandanLandscapeTable::resetCounter()
{
    _counterRevealed = false;
    layoutChrome();
}

// Lays out the whole table on each call. That stays affordable because setSeat() and placeCards()
// compare with their last values and leave an unchanged item's picture alone.
void GuandanLandscapeTable::apply(const GuandanGameSnapshot &snapshot,
                                  const QSet<QString> &selected)
{
    _snapshot = snapshot;
    _selected = selected;
    layoutAll();
}

// Only the effects depend on the cues, so stage and chrome are left as they are. The cues are
// stored because a later apply() or resize runs layoutEffects() with them again.
void GuandanLandscapeTable::setCues(const std::optional<GuandanVisualEffectCue> &visual,
                                    const std::optional<GuandanInteractionEffectCue> &interaction)
{
    _visualCue = visual;
    _interactionCue = interaction;
    layoutEffects();
}

void GuandanLandscapeTable::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // Dropping the pixmap is not enough: the view also caches the background it has painted, and
    // would keep showing the old one without the reset below.
    _felt = QPixmap();
    resetCachedContent();
    layoutAll();
}

void GuandanLandscapeTable::drawBackground(QPainter *painter, const QRectF &)
{
    const QSize size = viewport()->size();
    // Compares in logical units, as the viewport's size is logical too: a pixmap of 1600 by 800
    // pixels at a ratio of 2 counts as 800 by 400. The felt is thus drawn anew only when the size
    // really differs.
    if (_felt.isNull() || _felt.deviceIndependentSize().toSize() != size)
        _felt = guandan_art::felt(size, devicePixelRatioF());
    painter->drawPixmap(QPointF(0, 0), _felt);
}

void GuandanLandscapeTable::layoutAll()
{
    // The scene gets exactly the viewport's size. With top-left alignment and no scroll bars, one
    // scene unit is then one viewport pixel, which lets layoutStage() compare seat positions with
    // the geometry of the rail, a child widget.
    _scene->setSceneRect(0, 0, viewport()->width(), viewport()->height());
    // The rail first: on a narrow table the partner's seat moves below it.
    placeRail();
    layoutStage();
    layoutEffects();
    layoutChrome();
}

void GuandanLandscapeTable::layoutEffects()
{
    // Over the stage: everything but the dock's strip at the bottom.
    const QSizeF size = viewport()->size();
    // The 31 is the same strip that layoutStage() takes off its stage height, so the two must
    // change together. In a view lower than that the height stops at 0.
    _effects->apply(_snapshot, _visualCue, _interactionCue,
                    QRectF(0, 0, size.width(), std::max(size.height() - 31, 0.0)));
}

// Shows one play inside `box`, or hides the item when there are no cards or no room. Only the
// left, right, top and width of the box count, so callers pass a height of 0; the item's own
// height follows from the card width.
void GuandanLandscapeTable::placeCards(GuandanTrickLandingItem *item,
                                       const QList<GuandanCard> &cards, QRectF box, qreal cardWidth,
                                       bool alignEnd)
{
    const table::PlayedStrip strip =
        table::playedCardsNearSeat(cards.size(), cardWidth, box.width());
    if (cards.isEmpty() || strip.width <= 0) {
        item->hide();
        return;
    }
    // The play as it landed: its kind's remains and ribbon, never animated.
    const qreal x0 = alignEnd ? box.right() - strip.width : box.left();
    // The position is set before the comparison, since an unchanged play may still have to move,
    // for instance after a resize.
    item->setPos(x0, box.top());
    const auto &was = item->setup();
    // Visibility is part of the test: a hidden item with the same cards must still go on to show()
    // below.
    const bool same = item->isVisible() && was.cards == cards && was.cardWidth == strip.cardWidth &&
                      was.ribbonMaxWidth == strip.width;
    if (same)
        return;
    item->setSize(QSizeF(strip.width, 1.58 * strip.cardWidth));
    item->setEffect({guandan_effects::TrickLandingVisual::fromCards(cards), cards, strip.cardWidth,
                     strip.width, QString(), std::nullopt, false, true});
    item->show();
}

// Places seats, plays and tags. relativeSeats() sorts the players into partner, left, right and
// local, so the spots on screen stay fixed whoever sits there.
void GuandanLandscapeTable::layoutStage()
{
    const QSizeF size = viewport()->size();
    const table::LandscapeGeometry g = table::landscapeGeometry(size);
    const table::RelativeSeats seats = table::relativeSeats(_snapshot);
    const bool seatAction = bool(_actions.changeSeat);
    const int seconds = _snapshot.remainingSeconds;
    const qreal panelHeight = 70;
    const qreal stageHeight = size.height() - 31;

    // A viewer without a seat sees the seats by their compass names.
    const QString partnerLabel = seats.seated ? u"队友"_s : u"北家"_s;
    const QString leftLabel = seats.seated ? u"对手"_s : u"西家"_s;
    const QString rightLabel = seats.seated ? u"对手"_s : u"东家"_s;
    const QString localLabel = seats.seated ? u"我"_s : u"南家"_s;
    // Partner: panel, then its cards below; below the status rail where the
    // table is too narrow for both side by side.
    qreal partnerTop = 34;
    // The seat moves only if the two really overlap. A rail at y 8 with a height of 40 has its
    // bottom() at 47, so the panel goes from 34 to 55. The partner's cards and tag are placed from
    // partnerTop and move along.
    if (QRectF(g.partner.left(), partnerTop, g.topWidth, panelHeight)
            .intersects(QRectF(_rail->geometry())))
        partnerTop = _rail->geometry().bottom() + 8;
    _seats[partnerSpot]->setSeat(seats.partner, partnerLabel, seconds, seatAction, g.topWidth);
    _seats[partnerSpot]->setPos(g.partner.left(), partnerTop);
    placeCards(_played[partnerSpot], seats.partner.cards,
               QRectF(g.partner.left(), partnerTop + panelHeight + 4, g.topWidth, 0), g.cardWidth,
               false);
    // Left opponent: panel, cards to its right.
    const qreal sideCard = std::max(0.72 * g.cardWidth, 38.0);
    _seats[leftSpot]->setSeat(seats.left, leftLabel, seconds, seatAction, 156);
    _seats[leftSpot]->setPos(g.left.left(), g.left.top());
    // 162 is the 156-pixel panel and a gap of 6. On a side narrower than that the box's width
    // stops at 0 instead of turning negative.
    placeCards(_played[leftSpot], seats.left.cards,
               QRectF(g.left.left() + 162, g.left.top(), std::max(g.sideWidth - 162, 0.0), 0),
               sideCard, false);
    // Right opponent: cards, then its panel at the row's end.
    _seats[rightSpot]->setSeat(seats.right, rightLabel, seconds, seatAction, 156);
    _seats[rightSpot]->setPos(g.right.right() - 156, g.right.top());
    // Aligned to the end of the box, so that a short play lies next to the panel on the right and
    // not at the far end of the row.
    placeCards(_played[rightSpot], seats.right.cards,
               QRectF(g.right.left(), g.right.top(), std::max(g.sideWidth - 162, 0.0), 0), sideCard,
               true);
    // The local seat at the bottom left; its cards go to the centre band.
    _seats[localSpot]->setSeat(seats.local, localLabel, seconds, seatAction, g.topWidth);
    _seats[localSpot]->setPos(12, stageHeight - 8 - panelHeight);
    // setSeat() has just written its own name, so the fixed one is set again on each layout. For a
    // viewer without a seat the name from setSeat() stays.
    if (seats.seated)
        _seats[localSpot]->setObjectName(u"guandan-landscape-my-seat-spot"_s);
    // Measured beforehand only to centre the play: around a band centre of 400, a strip 180 wide
    // starts at 310. The play may take up to half of the view's width, and placeCards() then gets
    // the measured width as its box.
    const table::PlayedStrip local = table::playedCardsNearSeat(
        seats.local.cards.size(), 1.12 * g.cardWidth, 0.5 * size.width());
    placeCards(_played[localPlayed], seats.local.cards,
               QRectF(g.localPlayedBand.center().x() - local.width / 2, g.localPlayedBand.top(),
                      local.width, 0),
               1.12 * g.cardWidth, false);
    _played[localSpot]->hide();

    // Tags for a label without cards.
    const GuandanPlayerHud *players[] = {&seats.partner, &seats.left, &seats.right};
    // Has the same order as the players above and as _tags: partner, left, right. The fourth tag
    // belongs to the local seat and is cleared after the loop.
    const QPointF tagAt[] = {QPointF(g.partner.center().x() - 20, partnerTop + panelHeight + 4),
                             QPointF(g.left.left() + 162, g.left.top() + 22),
                             QPointF(g.right.right() - 162 - 60, g.right.top() + 22)};
    for (int i = 0; i < 3; ++i) {
        auto *tag = static_cast<ActionTagItem *>(_tags[i]);
        // A tag has text only while that player has no cards on the table, so it can use the place
        // where the cards would lie without covering them.
        tag->setText(players[i]->cards.isEmpty() ? players[i]->actionLabel : QString());
        tag->setPos(tagAt[i]);
    }
    // The local seat shows no tag: its play is drawn apart.
    static_cast<ActionTagItem *>(_tags[3])->setText(QString());
}

// 4. The status rail, at the top left.
void GuandanLandscapeTable::placeRail()
{
    _scoreboard->setLevels(_snapshot.effectiveTeamLevels());
    const QString host = _snapshot.hostName.trimmed();
    _hostChip->setText(u"房主 "_s + host);
    _hostChip->setVisible(!host.isEmpty());
    _revealButton->setVisible(_snapshot.allowCardCounting);
    _revealButton->setToolTip(_counterRevealed ? u"隐藏记牌"_s : u"显示记牌"_s);
    _revealButton->setAccessibleName(_revealButton->toolTip());
    // Has to follow the changes of text and visibility above, since the rail's size depends on
    // them. layoutStage() reads the resulting geometry to place the partner's seat.
    _rail->adjustSize();
    _rail->move(10, 8);
    _rail->raise();
}

// Places the child widgets from the stored snapshot and selection. Each raise() puts a widget on
// top of its siblings, so the order of the steps is also the stacking order: the dock lies over
// the hand, the ready button over the dock, and the accessories over them all. Moving a step
// changes what covers what.
void GuandanLandscapeTable::layoutChrome()
{
    const int W = viewport()->width();
    const int H = viewport()->height();
    const GuandanPlayerHud me = _snapshot.me();
    // Repeated here because the counter's switch, resetCounter() and setAccessories() call this
    // method directly, without going through layoutAll().
    placeRail();

    // 5. The counter, while revealed.
    _counter->setVisible(_counterRevealed);
    if (_counterRevealed) {
        const int maxWidth = int(table::landscapeCounterMaxWidth(W));
        // The rows go in first, as the size hint read next depends on them. The counter then sits
        // 8 pixels from the right edge: a view 900 wide and a hint of 240 put it at x 652.
        _counter->setRows(_snapshot.playedRankCounts, maxWidth);
        const QSize hint = _counter->sizeHint();
        _counter->setGeometry(W - 8 - hint.width(), 8, hint.width(), hint.height());
        _counter->raise();
    }

    // 6. Turn actions.
    const int selectedCount = int(_selected.size());
    const bool showTurn = table::shouldShowLandscapeTurnActions(_snapshot);
    const QString label = _snapshot.effectivePrimaryActionLabel();
    // Takes all three: local actions are due, at least one card is selected, and there is an
    // action to play it with.
    const bool hasPlay =
        _snapshot.shouldShowLocalActions() && selectedCount > 0 && bool(_actions.playSelected);
    const table::ActionButtons buttons =
        table::landscapeActionButtons(selectedCount, me.isReady, true, table::canPass(_snapshot),
                                      _snapshot.allowHints, label, true, hasPlay);
    _turnActions->setVisible(showTurn);
    if (showTurn) {
        _pass->setVisible(buttons.pass);
        _pass->setAction(_actions.pass);
        _hint->setVisible(buttons.hint);
        _hint->setAction(_actions.hint);
        _primary->setLook(label, true, true, QSize(148, 60), 23);
        // While the primary button is not enabled it is handed no action at all, so it holds no
        // way to play the selection.
        _primary->setAction(buttons.primaryEnabled ? _actions.playSelected : nullptr);
        // Measured after the buttons are shown or hidden, because a layout counts only the visible
        // ones; with the old width the row would sit off centre.
        _turnActions->adjustSize();
        _turnActions->move((W - _turnActions->width()) / 2, int(0.35 * H));
        _turnActions->raise();
    }

    // 7. The hand.
    const bool showHand = !_snapshot.hand.isEmpty() || me.cardsLeft > 0;
    // An empty card list alone does not hide the hand: a player whose cards this device does not
    // see still has cardsLeft above 0 and is drawn with backs.
    _hand->setVisible(showHand);
    if (showHand) {
        const table::LandscapeGeometry g = table::landscapeGeometry(QSizeF(W, H));
        _hand->setGeometry(g.hand.toRect());
        // The values fill the fields of Model by position, so a field added or moved there has to
        // be matched here.
        _hand->apply({_snapshot.hand, me.cardsLeft, _snapshot.levelRank(), _selected,
                      GuandanHandView::Arrangement::overlappingRow, qreal(W)});
        _hand->raise();
    }

    // 8. Dock: the counter only before play.
    const bool inPlay = !_snapshot.isBeforeDeal();
    _dockCounter->setText(u"已选 "_s + QString::number(selectedCount));
    _dockCounter->setVisible(!inPlay && selectedCount > 0);
    _dock->setGeometry(0, H - 35, W, 35);
    _dock->raise();

    // 9. The big ready button.
    const bool showReady = table::shouldShowCenteredReadyButton(_snapshot);
    _ready->setVisible(showReady);
    if (showReady) {
        _ready->setAction(_actions.markReady);
        _ready->move((W - _ready->width()) / 2, (H - _ready->height()) / 2);
        _ready->raise();
    }

    // 10, 11. Accessories.
    if (QWidget *game = _accessories.game) {
        const int width = int(table::gameAccessoryWidth(W, _accessories.wideGameLayout));
        const int height = game->sizeHint().height();
        // Anchored at the bottom right, 18 pixels from the side and 3 from the bottom, so a taller
        // accessory grows upwards: 200 wide in a view of 900 starts at x 682.
        game->setGeometry(W - 18 - width, H - 3 - height, width, height);
        game->raise();
    }
    if (QWidget *bottom = _accessories.bottom) {
        // Above the hand, never over its cards nor over the local played ones.
        const QSize hint = bottom->sizeHint();
        bottom->setGeometry(
            table::landscapeBottomAccessoryBox(QSizeF(W, H), QSizeF(hint), showHand).toRect());
        bottom->raise();
    }
}

} // namespace vantrel
