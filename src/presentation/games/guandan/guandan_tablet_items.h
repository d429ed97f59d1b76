// The tablet table's scene items: one seat panel (avatar, timer, name, hand
// count, seat pill, last action and the low-hand badge) and the centre pot.
#pragma once

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_game_snapshot.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QGraphicsObject>
#include <QPainter>

namespace vantrel {

// One seat panel of the tablet table.
class GuandanTabletSeatItem : public QGraphicsObject
{
public:
    // The panel is kept as a picture in device pixels; a change shows only after update(), which
    // setSeat() calls.
    GuandanTabletSeatItem() { setCacheMode(QGraphicsItem::DeviceCoordinateCache); }

    // Takes a full copy of the player's data, so paint() works from the item's own fields. The
    // stage calls this for the four seats on each layout, with the width it has worked out for
    // that seat.
    void setSeat(const GuandanPlayerHud &player, bool counting, int seconds, qreal width)
    {
        // Has to come before _width changes: boundingRect() is built from it, and the scene must
        // learn of the old area first.
        prepareGeometryChange();
        _player = player;
        _counting = counting;
        _seconds = seconds;
        _width = width;
        // The tooltip is built from the fields just stored, so it comes after them; it is empty
        // when the badge does not show.
        setToolTip(lowHandLabel());
        update();
    }
    const GuandanPlayerHud &player() const { return _player; }
    bool isEmptySeat() const { return guandan_table::isEmptyTabletSeat(_player); }
    bool showsLowHand() const
    {
        // Needs card counting to be on and one or two cards in hand: 2 shows the badge, 3 does
        // not, and neither does 0, a hand already played out.
        return _counting && _player.cardsLeft > 0 && _player.cardsLeft <= 2;
    }
    // The low-hand badge's accessible label; empty without the badge.
    QString lowHandLabel() const
    {
        if (!showsLowHand())
            return {};
        return QStringLiteral("低牌数提醒：") + _player.name + QStringLiteral("剩") +
               QString::number(_player.cardsLeft) + QStringLiteral("张");
    }

    // Runs from 16 above the panel to 112 below its top, leaving room over the frame for what is
    // painted higher than the box.
    QRectF boundingRect() const override { return QRectF(0, -16, _width, 128); }
    // Paints from left to right and top to bottom with a running x: avatar, then the timer if it
    // is this seat's turn, then the text column, with the hand count fixed at the right. The
    // second row, from y 76, is filled from both ends. Opacity, font and pen carry over from one
    // step to the next, so the order of the calls matters.
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const bool empty = isEmptySeat();
        // An empty seat is dimmed as a whole; the hand count below returns to this same value
        // after drawing its cards.
        painter->setOpacity(empty ? 0.55 : 1.0);
        const QRectF box(0.5, 0.5, _width - 1, 111);
        painter->setPen(QPen(_player.isCurrentTurn
                                 ? guandan_chrome::alpha(guandan_chrome::gold(), 0.9)
                                 : guandan_chrome::alpha(Qt::white, 0.18),
                             _player.isCurrentTurn ? 2 : 1));
        painter->setBrush(guandan_chrome::alpha(QColor::fromRgba(0xFF0A1F19), 0.66));
        painter->drawRoundedRect(box, 14, 14);
        const QRectF avatar(12, 12, 56, 56);
        guandan_chrome::paintPremiumAvatar(
            *painter, avatar,
            _player.seatLabel.isEmpty() ? QStringLiteral("空") : _player.seatLabel,
            _player.isCurrentTurn, _player.isRobot, _player.avatarPath);
        guandan_chrome::paintHeadgear(*painter, avatar, _player.place, 40);
        qreal x = avatar.right();
        if (_player.isCurrentTurn) {
            guandan_chrome::paintTurnTimer(*painter, QRectF(x + 5, 14, 52, 52), _seconds);
            x += 5 + 52;
        }
        // x now marks the left edge of the text column: 77 without the timer, 134 with it.
        x += 9;
        // What is left after the 12 margin, the 54 wide hand count and a gap of 8. A panel 272
        // wide leaves 121, or 64 while the timer shows. The lower bound of 0 keeps a narrow panel
        // from giving a negative width.
        const qreal textWidth = std::max(0.0, _width - 12 - 54 - 8 - x);
        painter->setPen(Qt::white);
        painter->setFont(guandan_chrome::tableFont(15, QFont::Bold));
        QString name =
            QFontMetrics(painter->font()).elidedText(_player.name, Qt::ElideRight, int(textWidth));
        painter->drawText(QRectF(x, 16, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!_player.placeLabel.isEmpty()) {
            // Measured on the shortened name and while the painter still has the name's font; the
            // next line changes it.
            const qreal nameWidth = QFontMetricsF(painter->font()).horizontalAdvance(name);
            painter->setFont(guandan_chrome::tableFont(10, QFont::Black));
            const qreal w =
                QFontMetricsF(painter->font()).horizontalAdvance(_player.placeLabel) + 16;
            // The chip follows the name by 6 but is pulled left where needed, so that its right
            // edge stays within the text column. With a column of 121, a name of 100 and a chip of
            // 30 it starts at 91 instead of 106.
            const QRectF chip(std::min(x + nameWidth + 6, x + textWidth - w), 18, w, 18);
            painter->setPen(QPen(guandan_chrome::alpha(Qt::white, 0.72), 1));
            painter->setBrush(guandan_chrome::alpha(guandan_chrome::gold(), 0.92));
            painter->drawRoundedRect(chip, 9, 9);
            painter->setPen(guandan_chrome::ink());
            painter->drawText(chip, Qt::AlignCenter, _player.placeLabel);
        }
        painter->setPen(guandan_chrome::alpha(Qt::white, 0.62));
        painter->setFont(guandan_chrome::tableFont(12, QFont::Medium));
        painter->drawText(QRectF(x, 42, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                          _player.isDelegated ? QStringLiteral("机器人托管") : _player.teamLabel);
        // Hand count: three small backs and the count.
        const QRectF badge(_width - 12 - 54, 16, 54, 48);
        // Asked for at the device's pixel ratio, so the small picture stays sharp on dense
        // screens.
        const QPixmap back = guandan_art::card(std::nullopt, QSizeF(18, 26),
                                               painter->device()->devicePixelRatioF(), false);
        // Subtracted from both coordinates when drawing, so that the offsets below place the
        // card's own corner and not that of its shadow border.
        const qreal m = guandan_art::shadowMargin;
        const qreal backOpacity = empty ? 0.28 : 0.72;
        // Multiplies with the seat's opacity: 0.72 for a taken seat, 0.55 * 0.28 = 0.154 for an
        // empty one.
        painter->setOpacity(painter->opacity() * backOpacity);
        // Each back lies 5 to the right of and 1 higher than the one before, and is drawn over it,
        // which gives a small fan.
        const int lefts[] = {9, 14, 19};
        const int tops[] = {8, 7, 6};
        for (int i = 0; i < 3; ++i)
            painter->drawPixmap(QPointF(badge.left() + lefts[i] - m, badge.top() + tops[i] - m),
                                back);
        // Undoes the product above, or the count and the whole second row would be as faint as the
        // cards.
        painter->setOpacity(empty ? 0.55 : 1.0);
        painter->setPen(Qt::white);
        painter->setFont(guandan_chrome::tableFont(15, QFont::Black));
        painter->drawText(badge, Qt::AlignRight | Qt::AlignBottom,
                          empty ? QStringLiteral("--") : QString::number(_player.cardsLeft));
        // Second row: seat pill, action tag, low-hand badge.
        const QString pillText =
            _player.seatLabel.isEmpty() ? QStringLiteral("待入座") : _player.seatLabel;
        painter->setFont(guandan_chrome::tableFont(11, QFont::Bold));
        // The pill hugs its text with 20 to spare, up to 72. A text 40 wide gives a pill of 60;
        // one 70 wide gives 72 and is then shortened to fit 62.
        const qreal pillW =
            std::min(72.0, QFontMetricsF(painter->font()).horizontalAdvance(pillText) + 20);
        const QRectF pill(12, 76, pillW, 22);
        painter->setPen(QPen(guandan_chrome::alpha(Qt::white, 0.2), 1));
        painter->setBrush(guandan_chrome::alpha(Qt::white, 0.1));
        painter->drawRoundedRect(pill, 11, 11);
        painter->setPen(Qt::white);
        painter->drawText(
            pill, Qt::AlignCenter,
            QFontMetrics(painter->font()).elidedText(pillText, Qt::ElideRight, int(pillW - 10)));
        // The right end of the space still free in the second row. The low-hand badge takes its
        // share first and the action tag gets what remains between here and the pill.
        qreal right = _width - 12;
        if (showsLowHand()) {
            // The last card is red, two cards are gold.
            const QColor colour =
                _player.cardsLeft == 1 ? guandan_chrome::red() : guandan_chrome::gold();
            const QRectF alert(right - 44, 76, 44, 22);
            painter->setPen(Qt::NoPen);
            // On the seat's own turn the fill is faint with dark text, otherwise strong with white
            // text; the two choices belong together.
            painter->setBrush(guandan_chrome::alpha(colour, _player.isCurrentTurn ? 0.34 : 0.9));
            painter->drawRoundedRect(alert, 11, 11);
            painter->setPen(_player.isCurrentTurn ? guandan_chrome::ink() : QColor(Qt::white));
            painter->setFont(guandan_chrome::tableFont(12, QFont::Black));
            painter->drawText(alert, Qt::AlignCenter,
                              QStringLiteral("剩") + QString::number(_player.cardsLeft));
            right -= 44 + 6;
        }
        if (!_player.actionLabel.isEmpty()) {
            painter->setFont(guandan_chrome::tableFont(11, QFont::ExtraBold));
            // As wide as the label plus 16, but no wider than the space left. In a panel 216 wide,
            // with the badge shown and a pill of 60, right is 154 and the pill ends at 72, so 74
            // remain after the gap of 8. The inner bound of 0 covers a row that is already full.
            const qreal tagW =
                std::min(QFontMetricsF(painter->font()).horizontalAdvance(_player.actionLabel) + 16,
                         std::max(0.0, right - pill.right() - 8));
            const QRectF tag(right - tagW, 76, tagW, 22);
            painter->setPen(Qt::NoPen);
            painter->setBrush(guandan_chrome::alpha(Qt::white, 0.16));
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
    // Matches the narrowest side panel the stage lays out, until setSeat() gives the real width.
    qreal _width = 216;
};

// The centre pot: phase badge, the trick area, the notice and the level.
class GuandanPotItem : public QGraphicsObject
{
public:
    GuandanPotItem()
    {
        setObjectName(QStringLiteral("guandan-center-table-pot"));
        // The effects fly over it on every frame: repaint it from its picture.
        setCacheMode(DeviceCoordinateCache);
    }
    // Copies only the texts and whether a trick lies on the table; the cards themselves are
    // separate scene items that the stage places over trickArea(). The size must hold all the rows
    // paint() stacks up, which the stage sums up in layoutStage().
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
    // Begins 8 below the phase badge, which ends at y 36. The extra 6 in height leave a little air
    // around the cards; the stage sets them 3 below the top edge.
    QRectF trickArea() const { return QRectF(0, 44, _size.width(), _trickHeight + 6); }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), _size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        // Drawn in by half a unit so that the one unit wide outline lies inside the bounding
        // rectangle.
        const QRectF box = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(guandan_chrome::alpha(Qt::white, 0.14), 1));
        painter->setBrush(guandan_chrome::alpha(QColor::fromRgba(0xFF082019), 0.42));
        painter->drawRoundedRect(box, 18, 18);
        painter->setFont(guandan_chrome::tableFont(12, QFont::Bold));
        const qreal phaseW = QFontMetricsF(painter->font()).horizontalAdvance(_phase) + 22;
        // Long phase texts stop at the pot's inner width, 14 from each side.
        const QRectF phase(14, 12, std::min(phaseW, box.width() - 28), 24);
        painter->setPen(QPen(guandan_chrome::alpha(guandan_chrome::gold(), 0.6), 1));
        painter->setBrush(guandan_chrome::alpha(guandan_chrome::gold(), 0.24));
        painter->drawRoundedRect(phase, 12, 12);
        painter->setPen(Qt::white);
        painter->drawText(phase, Qt::AlignCenter, _phase);
        const QRectF trick = trickArea();
        // The radius is half the area's width, so the gold has faded out when it reaches the left
        // and right edges.
        QRadialGradient glow(trick.center(), trick.width() / 2);
        glow.setColorAt(0, guandan_chrome::alpha(guandan_chrome::gold(), 0.12));
        glow.setColorAt(1, Qt::transparent);
        painter->fillRect(trick, glow);
        if (_empty) {
            painter->setPen(guandan_chrome::alpha(Qt::white, 0.7));
            painter->setFont(guandan_chrome::tableFont(15, QFont::DemiBold));
            painter->drawText(trick, Qt::AlignCenter, QStringLiteral("等待新一轮出牌"));
        }
        painter->setPen(Qt::white);
        painter->setFont(guandan_chrome::tableFont(14, QFont::Bold));
        // Hangs from the bottom of the trick area, so it moves down with taller cards, and the
        // level badge below hangs from it in turn.
        const QRectF notice(16, trick.bottom() + 6, box.width() - 32, 40);
        const QStringList lines =
            guandan_chrome::twoLines(_notice, painter->font(), notice.width());
        const qreal step = QFontMetricsF(painter->font()).lineSpacing();
        // Lines are stacked from the top of the notice box, so a single line sits in the upper
        // part and does not shift when a second one joins it.
        for (int i = 0; i < lines.size(); ++i)
            painter->drawText(QRectF(notice.left(), notice.top() + i * step, notice.width(), step),
                              Qt::AlignCenter, lines.at(i));
        painter->setFont(guandan_chrome::tableFont(13, QFont::ExtraBold));
        const qreal levelW = QFontMetricsF(painter->font()).horizontalAdvance(_level) + 26;
        const QRectF level((box.width() - levelW) / 2, notice.bottom() + 6, levelW, 28);
        painter->setPen(QPen(guandan_chrome::alpha(Qt::white, 0.2), 1));
        painter->setBrush(guandan_chrome::alpha(Qt::white, 0.16));
        painter->drawRoundedRect(level, 8, 8);
        painter->setPen(Qt::white);
        painter->drawText(level, Qt::AlignCenter, _level);
    }

private:
    QString _phase;
    QString _notice;
    QString _level;
    // Starts true so that a pot painted before its first snapshot shows the waiting text.
    bool _empty = true;
    QSizeF _size;
    qreal _trickHeight = 0;
};

} // namespace vantrel
