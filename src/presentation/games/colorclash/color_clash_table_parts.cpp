/*
 * Builds and refreshes the widgets around a Color Clash table: the felt, the player badges and
 * their list, the status rail, the move history, the action bars, the hand header and the
 * round-over card. Constructors set up the lasting child widgets; after that, a new
 * ColorClashTableModel goes through apply(), which rewrites texts, visibility and accessible names
 * from the state. Decisions such as who leads or who may act come from the pure functions in
 * colorclash_table. Clicks travel the other way, through _callbacks, which is tested at the moment
 * of the click. Work that depends on size, such as eliding chips or placing bubbles and the result
 * card, runs again on resize, while painted boxes, the felt and style sheets are kept until
 * something they depend on changes.
 */
#include "presentation/games/colorclash/color_clash_table_parts.h"

#include "domain/colorclash/color_clash_enums.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "presentation/games/colorclash/color_clash_card_art.h"
#include "presentation/games/colorclash/color_clash_table_model.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"
#include "presentation/kit/widget_paint_cache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

namespace table = colorclash_table;

// A history chip is at most this wide while older chips wait for room.
constexpr int chipMaxWidth = 190;
// Key of the dynamic property that holds a history chip's uncut text. The label itself may show a
// shortened text, so fitChips must measure and cut from this one, or a strip that grows wider
// could never get the lost letters back.
constexpr const char *fullTextProperty = "fullText";

// Makes a label that takes its text literally: with the default format, a player name that looks
// like markup would be rendered as rich text. The parent owns the label, and an empty object name
// leaves it unnamed.
QLabel *plainLabel(QWidget *parent, const QString &objectName = {})
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Most of them hold emoji, costly to lay out at every repaint of the table.
    WidgetPaintCache::install(label);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

// Writes a colour as #AARRGGBB, alpha first, which Qt style sheets understand. Teal becomes
// #ff2ec4b6, and white at alpha 200 becomes #c8ffffff, so translucent colours survive the trip
// through a sheet.
QString colorCss(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// Forwards to the function that is visible outside this namespace, so labels styled here and
// elsewhere get their font and colour in the same way.
void setLabelColor(QLabel *label, const QColor &color, int pixelSize, QFont::Weight weight)
{
    styleColorClashLabel(label, color, pixelSize, weight);
}

// A new style sheet, even an equal one, polishes the widget and its children
// again and lays them out anew: only a changed one is set.
void setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// Tooltips guess whether their text is rich text. Escaping keeps a name such as <b>Al</b> readable
// as typed instead of turning it into formatting.
QString tooltipText(const QString &text)
{
    return text.toHtmlEscaped();
}

// Tells only two cases apart: the nice id gets the thumb, any other id the face. The last-card
// reaction does not come through here, because its button is given a drawn icon instead.
QString reactionEmoji(const QString &id)
{
    return id == ColorClashReactionIds::nice ? u"👍"_s : u"😕"_s;
}

// Picks the sign in front of a chip's label. The switch has no default, so a compiler can warn
// when a new action type is added without a sign.
QString historyEmoji(ColorClashLastActionType type)
{
    switch (type) {
    case ColorClashLastActionType::played:
        return u"🎴"_s;
    case ColorClashLastActionType::drew:
        return u"➕"_s;
    case ColorClashLastActionType::passed:
        return u"⏭"_s;
    case ColorClashLastActionType::roundWon:
        return u"🏆"_s;
    }
    // Reached only for a value outside the cases above; the chip then shows its label without a
    // sign.
    return QString();
}

} // namespace

// Size and weight go into the label's font, keeping its family, and only the colour goes into the
// sheet. The sheet replaces whatever sheet the label had, so a label with its own border or
// padding must not be passed here afterwards. Calling it again with the same colour leaves the
// sheet alone, which lets apply() use it freely.
void styleColorClashLabel(QLabel *label, const QColor &color, int pixelSize, QFont::Weight weight)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    const QString sheet = u"color: %1; background: transparent;"_s.arg(colorCss(color));
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

// ---- Felt ------------------------------------------------------------------

void ColorClashFeltPanel::paintEvent(QPaintEvent *event)
{
    // The felt is held in device pixels and made again when that size no longer matches, after a
    // resize or a move to a screen of another density. A panel of 400 by 300 at ratio 1.5 needs a
    // pixmap of 600 by 450.
    const qreal dpr = devicePixelRatioF();
    if (_felt.isNull() || _felt.size() != (QSizeF(size()) * dpr).toSize())
        _felt = colorclash_art::tableCover(size(), dpr);
    QPainter painter(this);
    // Only the rounded corners need the clip path: clipping the whole felt to
    // a path turns every repaint of the table into a masked blend.
    constexpr int radius = 18;
    const QRect all = rect();
    const QRect dirty = event->rect();
    // Copies one part of the felt, cut down to the area that needs repainting. The target is in
    // widget units but the source rectangle is in pixmap pixels, hence the factor: at ratio 2, the
    // part at (10, 20) is read from (20, 40).
    const auto copy = [&](const QRect &part) {
        const QRect r = part.intersected(dirty);
        if (!r.isEmpty())
            painter.drawPixmap(r, _felt,
                               QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    };
    // The two bands, one without the top and bottom strips and one without the side strips,
    // together cover everything but the four corner squares. They must be drawn before the clip
    // path is set to stay plain copies.
    copy(all.adjusted(0, radius, 0, -radius));
    copy(all.adjusted(radius, 0, -radius, 0));
    // QRect::right() and bottom() name the last pixel inside, not the edge after it, hence the +
    // 1. In a panel 400 wide, right() is 399 and the right-hand corner starts at 382, exactly 18
    // pixels before the edge.
    const QRect corners[] = {
        QRect(all.topLeft(), QSize(radius, radius)),
        QRect(all.right() - radius + 1, all.top(), radius, radius),
        QRect(all.left(), all.bottom() - radius + 1, radius, radius),
        QRect(all.right() - radius + 1, all.bottom() - radius + 1, radius, radius)};
    // The path covers the whole panel, not one corner, so a single clip rounds all four squares
    // and each meets the bands without a seam.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(all), radius, radius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
    for (const QRect &corner : corners)
        copy(corner);
}

// ---- Player badge ---------------------------------------------------------

ColorClashPlayerBadge::ColorClashPlayerBadge(const QString &playerId, QWidget *parent)
    : QWidget(parent), _playerId(playerId)
{
    setObjectName(u"color-clash-player-badge-"_s + playerId);
    setAttribute(Qt::WA_StyledBackground, false);
    _icon = plainLabel(this, u"color-clash-player-icon-"_s + playerId);
    _name = new ElidedLabel(this);
    _name->setObjectName(u"color-clash-player-name-"_s + playerId);
    WidgetPaintCache::install(_name);
    _count = plainLabel(this);
    _warning = plainLabel(this, u"color-clash-last-card-warning-"_s + playerId);
    _warning->setText(u"⚠️"_s);
    _score = plainLabel(this, u"color-clash-player-score-"_s + playerId);
    _leader = plainLabel(this, u"color-clash-match-leader-"_s + playerId);
    _leader->setText(u"🏅"_s);
    setLabelColor(_name, Qt::white, 13, QFont::DemiBold);
    setLabelColor(_score, QColor(255, 255, 255, 200), 11, QFont::Normal);
    // A fixed width keeps the names starting at the same place, whichever emoji the seat shows.
    _icon->setFixedWidth(20);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(_icon);
    top->addWidget(_name, 1);
    top->addWidget(_leader);
    top->addWidget(_warning);
    top->addWidget(_count);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(4);
    column->addLayout(top);
    column->addWidget(_score);
    // The score bar is painted by paintBox and is no widget, so the layout has to leave room for
    // it. This spacing and the bottom margin of 10 keep the lowest 16 pixels free; the bar lies
    // between 11 and 7 pixels above the lower edge.
    column->addSpacing(6);
    setMinimumHeight(70);

    // Moves _highlight between 0, an idle seat, and 1, the seat whose turn it is. Every step asks
    // for a repaint, and paintBox blends its colours and border width by that value.
    _highlightAnimation = new QVariantAnimation(this);
    _highlightAnimation->setDuration(table::highlightMs);
    connect(_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _highlight = v.toReal();
        update();
    });
}

// Works out the badge's look for one player from the model. Texts and marks are simply set again;
// the turn highlight and the reaction bubble are compared with what is on show, so that a refresh
// does not restart them. _share is only stored here and reaches the screen through the update() at
// the end.
void ColorClashPlayerBadge::apply(const ColorClashTableModel &model, const ColorClashPlayer &player)
{
    const ColorClashSessionState &state = model.state;
    const ColorClashStrings &strings = model.strings;
    const int count = state.handCountFor(player.id);
    const int score = state.scoreFor(player.id);
    const int target = state.settings.matchTargetScore;
    // There may be no current player, so the pointer is tested before its id is read; no badge is
    // highlighted then.
    const bool current = state.currentPlayer() && state.currentPlayer()->id == player.id;
    const bool local = player.id == state.localPlayerId;
    const bool lastCard = state.lastCardPlayerIds().contains(player.id);
    const bool leader = table::isMatchLeader(state, player.id);

    const bool away = model.awayPlayerIds.contains(player.id);
    static_cast<ElidedLabel *>(_name)->setFullText(away ? strings.awayPlayerName(player)
                                                        : strings.playerName(player));
    // A robot icon only for a seat a robot plays; a seat whose device is
    // away is the robot's for now.
    _icon->setText(away ? u"💤"_s : local || !player.isBot ? u"👤"_s : u"🤖"_s);
    // An empty string takes the hint off again when the player is no longer away.
    _icon->setToolTip(away ? tooltipText(strings.awayHint()) : QString());
    _count->setText(QString::number(count));
    // The number turns red at one card and also at zero. The warning sign beside it is decided
    // separately, by lastCardPlayerIds().
    setLabelColor(_count, count <= 1 ? table::warningRed() : QColor(Qt::white), 16, QFont::Bold);
    _warning->setVisible(lastCard);
    _warning->setToolTip(tooltipText(strings.lastCardWarningFor(player)));
    _warning->setAccessibleName(strings.lastCardWarningFor(player));
    _score->setText(strings.totalScore(score));
    _leader->setVisible(leader);
    _leader->setToolTip(tooltipText(strings.matchLeader()));
    _share = table::scoreShare(score, target);
    setToolTip(tooltipText(strings.scoreProgress(player, score, target)));
    const QString status = strings.playerStatusAccessibilityLabel(count, current, lastCard, leader,
                                                                  local, player, score, target);
    // The sleeping emoji is the only visible sign of an absent player besides the name, so the
    // hint is added in words for screen readers.
    setAccessibleName(away ? status + u" · "_s + strings.awayHint() : status);

    // Only a change of turn starts the fade; otherwise each refresh would begin it anew. It starts
    // from the present _highlight, not from 0 or 1, so a turn that ends while the box is at 0.4
    // fades from 0.4 down to 0 without a jump.
    if (current != _current) {
        _current = current;
        _highlightAnimation->stop();
        _highlightAnimation->setStartValue(_highlight);
        _highlightAnimation->setEndValue(current ? 1.0 : 0.0);
        _highlightAnimation->start();
    }

    // The badge keeps no timer for the bubble. It stays as long as the model lists one for this
    // player and goes with the first apply() that no longer finds it.
    const auto bubble = model.reactionBubbles.constFind(player.id);
    if (bubble == model.reactionBubbles.cend()) {
        delete _bubble;
        _bubble = nullptr;
        _bubbleEventId.clear();
    } else if (!_bubble || _bubbleEventId != bubble->reactionEventId) {
        // A new reaction is a new bubble, never an updated one.
        delete _bubble;
        // The bubble is told apart by its event id: the same event leaves it untouched, while a
        // second reaction, even of the same kind, replaces it.
        _bubble = plainLabel(this, u"color-clash-reaction-"_s + player.id + u'-' +
                                       bubble->reactionEventId);
        _bubbleEventId = bubble->reactionEventId;
        const QString text = strings.reactionLabel(bubble->reactionId);
        _bubble->setText(text);
        _bubble->setAccessibleName(text);
        // The object name changes with every event, so this property carries a name that stays the
        // same for all bubbles of the player.
        _bubble->setProperty("bubbleOf", QString(u"color-clash-reaction-bubble-"_s + player.id));
        _bubble->setStyleSheet(u"QLabel { background: %1; color: #0B2A24; border-radius: 10px;"
                               u" padding: 2px 8px; font-weight: 700; font-size: 12px; }"_s.arg(
                                   colorCss(table::teal())));
        _bubble->setMaximumWidth(88);
        _bubble->adjustSize();
        // A child created after its parent has been shown stays hidden until it is shown itself.
        _bubble->show();
        placeBubble();
    }
    update();
}

// Places the bubble by hand, since it is in no layout and must not push the labels aside. Does
// nothing without a bubble, so resizeEvent can call it at any time.
void ColorClashPlayerBadge::placeBubble()
{
    if (!_bubble)
        return;
    // At the right end of the score line, clear of the name and the count.
    const QSize size = _bubble->sizeHint().boundedTo(QSize(88, 24));
    // Centres the bubble on the score line and keeps it 8 pixels from the right edge. With the
    // line's centre at 45 and a bubble of 60 by 22 in a badge 154 wide, it lands at x 86, y 34.
    const int y = _score->geometry().center().y() - size.height() / 2;
    _bubble->setGeometry(width() - size.width() - 8, y, size.width(), size.height());
    _bubble->raise();
}

// The layout moves the labels by itself, but the bubble has to follow the right edge and the score
// line through this call.
void ColorClashPlayerBadge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBubble();
}

void ColorClashPlayerBadge::paintEvent(QPaintEvent *)
{
    // Antialiased rounded boxes are costly to fill and stroke at every
    // repaint of the table: the box is painted once per look.
    const qreal dpr = devicePixelRatioF();
    // The key names everything paintBox reads: size, pixel ratio, highlight and score share. An
    // idle badge of 154 by 78 at ratio 2 with half the score gives 154x78@2|0|0.5. If paintBox
    // comes to depend on another value, it must be added here, or the old picture stays on screen.
    const QString key =
        u"%1x%2@%3|%4|%5"_s.arg(width()).arg(height()).arg(dpr).arg(_highlight).arg(_share);
    if (key != _boxKey) {
        // Made in device pixels and then given the ratio, so that paintBox can draw in widget
        // units and the result is still sharp.
        QPixmap box((QSizeF(size()) * dpr).toSize());
        box.setDevicePixelRatio(dpr);
        // A new pixmap holds undefined pixels; clearing it keeps the area outside the rounded
        // corners transparent.
        box.fill(Qt::transparent);
        QPainter painter(&box);
        paintBox(painter);
        // Painting has to be finished before the pixmap is shared with _box.
        painter.end();
        _box = box;
        _boxKey = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, _box);
}

// Draws the box and the score bar from the size, _highlight and _share alone, which is what allows
// paintEvent to keep the result.
void ColorClashPlayerBadge::paintBox(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is up to 2 pixels wide and centred on the box's edge, so one pixel of it falls
    // outside. The inset of 1 keeps that pixel within the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill(255, 255, 255, 18);
    QColor amberFill = table::amber();
    amberFill.setAlpha(46);
    // Blends two colours channel by channel, alpha included: halfway between the fill's alpha 18
    // and the amber's 46 lies 32. The share must stay within 0 to 1, as the animation's linear
    // course between those ends ensures; an overshooting curve could leave the range fromRgbF
    // accepts.
    const auto mix = [](QColor a, QColor b, qreal t) {
        return QColor::fromRgbF(
            a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    painter.setBrush(mix(fill, amberFill, _highlight));
    painter.setPen(
        QPen(mix(QColor(255, 255, 255, 40), table::amber(), _highlight), 1 + _highlight));
    painter.drawRoundedRect(box, 12, 12);
    // Score bar along the bottom.
    const QRectF track(box.left() + 10, box.bottom() - 10, box.width() - 20, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 36));
    painter.drawRoundedRect(track, 2, 2);
    // Without points there is no fill at all, as even a very short rounded bar would look like
    // progress. In a badge 154 wide the track is 132, so a share of 0.5 fills 66 pixels.
    if (_share > 0) {
        painter.setBrush(table::scoreBarIsAmber(_share) ? table::amber() : table::teal());
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * _share, 4)), 2, 2);
    }
}

// ---- Players list ---------------------------------------------------------

ColorClashPlayersList::ColorClashPlayersList(QWidget *parent) : QWidget(parent)
{
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so badges in the upright list fill it instead of
    // keeping their least width.
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: "
                           u"transparent; }"
                           u"QScrollBar:horizontal { height: 6px; background: transparent; }"
                           u"QScrollBar::handle:horizontal { background: rgba(255,255,255,70);"
                           u" border-radius: 3px; min-width: 24px; }"
                           u"QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                           u"QScrollBar::add-page, QScrollBar::sub-page { background: none; }"_s);
    _content = new QWidget;
    _layout = new QBoxLayout(QBoxLayout::TopToBottom, _content);
    _layout->setContentsMargins(0, 0, 0, 0);
    _scroll->setWidget(_content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_scroll);
    // No badge exists yet; this call only sets the direction, the spacing and the scroll bar
    // policies of the starting mode.
    relayout();
}

// Switches between the upright list and the horizontal strip. An unchanged mode returns early, so
// this may be called on every resize.
void ColorClashPlayersList::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    _compact = compact;
    relayout();
}

// Lays the badges out anew in the order of _order and for the present mode. Taking an item out of
// the layout deletes only the item; the badges belong to _content and live on. Every id in _order
// must already have its badge in _badges, because the pointer is used untested.
void ColorClashPlayersList::relayout()
{
    while (_layout->count() > 0)
        delete _layout->takeAt(0);
    _layout->setDirection(_compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _layout->setSpacing(_compact ? 8 : 10);
    // Badges that do not fit a narrow strip are reached with a thin bar in
    // the room under them, clear of the badges.
    _scroll->setHorizontalScrollBarPolicy(_compact ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(_compact ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    for (const QString &id : _order) {
        ColorClashPlayerBadge *badge = _badges.value(id);
        if (_compact)
            badge->setFixedSize(154, 78);
        else {
            // A fixed size sets both limits, so leaving the strip means resetting both: the width
            // becomes free again while the height stays at 78.
            badge->setMinimumSize(0, 78);
            badge->setMaximumSize(QWIDGETSIZE_MAX, 78);
        }
        _layout->addWidget(badge);
    }
    // Takes up the spare room at the end, so that a few badges stay together at the start instead
    // of spreading out.
    _layout->addStretch(1);
    // The strip's 86 pixels are the badge's 78 plus 8 below it, where the 6-pixel scroll bar fits.
    if (_compact)
        setFixedHeight(86);
    else {
        // Undoes the fixed height of the strip; without it the upright list would stay 86 pixels
        // high after a switch.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// Brings the set of badges in line with the players and then refreshes each one. Badges are kept
// as long as their player stays, so a running highlight or a bubble survives a change among the
// others.
void ColorClashPlayersList::apply(const ColorClashTableModel &model)
{
    QStringList order;
    for (const ColorClashPlayer &player : model.state.players)
        order.append(player.id);
    if (order != _order) {
        // erase() returns the iterator after the removed entry, so the loop steps forward itself
        // only when it keeps one.
        for (auto it = _badges.begin(); it != _badges.end();) {
            if (!order.contains(it.key())) {
                delete it.value();
                it = _badges.erase(it);
            } else {
                ++it;
            }
        }
        for (const QString &id : order) {
            if (!_badges.contains(id))
                _badges.insert(id, new ColorClashPlayerBadge(id, _content));
        }
        // Set only once the missing badges have been created, because relayout() looks up every id
        // of the new order.
        _order = order;
        relayout();
    }
    for (const ColorClashPlayer &player : model.state.players)
        _badges.value(player.id)->apply(model, player);
}

// ---- Status rail ----------------------------------------------------------

ColorClashStatusRail::ColorClashStatusRail(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"color-clash-status-rail"_s);
    _direction = plainLabel(this);
    _direction->setFixedSize(22, 22);
    _line = plainLabel(this, u"color-clash-status-line"_s);
    _line->setWordWrap(true);
    _directionText = plainLabel(this);
    _callout = plainLabel(this, u"color-clash-status-effect-callout"_s);
    // A whole sentence ("… played Blue Reverse; direction Counter-clockwise"):
    // unwrapped, a phone's table would grow past its window to hold it.
    _callout->setWordWrap(true);
    setLabelColor(_line, Qt::white, 14, QFont::DemiBold);
    setLabelColor(_directionText, QColor(255, 255, 255, 190), 12, QFont::Normal);
    setLabelColor(_callout, table::teal(), 13, QFont::DemiBold);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(_direction, 0, Qt::AlignTop);
    row->addWidget(_line, 1);
    row->addWidget(_directionText, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 4);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(_callout);
}

// Fills the rail from the state and then joins the same facts into one spoken sentence, since
// neither the arrow icon nor the separate labels read well aloud.
void ColorClashStatusRail::apply(const ColorClashTableModel &model)
{
    const ColorClashSessionState &state = model.state;
    const ColorClashStrings &strings = model.strings;
    // Anything below 1 counts as counter-clockwise, so 0 does as well as -1.
    const bool reversed = state.direction < 1;
    if (reversed != _reversed) {
        _reversed = reversed;
        _direction->setPixmap(
            makeIcon(reversed ? IconKind::rotateLeft : IconKind::rotateRight, Qt::white, 22)
                .pixmap(22, 22));
    }
    // Without a current player the name stays empty and the line still carries the notice.
    const QString name =
        state.currentPlayer() ? strings.playerName(*state.currentPlayer()) : QString();
    const QString notice = strings.notice(state);
    const QString turn = strings.labelled(strings.turn(), name);
    _line->setText(turn + u" · "_s + notice);
    // Caps the wrapped line at two rows and 2 spare pixels; a line spacing of 17 gives 36. A
    // longer notice is cut off on screen, but the accessible name below holds it in full.
    _line->setMaximumHeight(_line->fontMetrics().lineSpacing() * 2 + 2);
    const QString direction = reversed ? strings.counterClockwise() : strings.clockwise();
    _directionText->setText(direction);
    const auto effect = table::latestActionEffectLabel(state, strings);
    // An action without an effect hides the callout and empties it, so no old effect comes back
    // into sight later.
    _callout->setVisible(effect.has_value());
    _callout->setText(effect ? u"⚡ "_s + *effect : QString());
    // Built from the bare texts, without the arrow and the lightning sign, and with full stops so
    // that a screen reader pauses between the parts.
    QString spoken = turn + u". "_s + notice + u". "_s + direction + u'.';
    if (effect)
        spoken += u' ' + *effect + u'.';
    setAccessibleName(spoken);
}

// ---- Move history ---------------------------------------------------------

ColorClashMoveHistory::ColorClashMoveHistory(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"color-clash-move-history"_s);
    setFixedHeight(34);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bar is needed sideways, because fitChips hides the chips that do not fit.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: "
                           u"transparent; }"_s);
    auto *content = new QWidget;
    _row = new QHBoxLayout(content);
    _row->setContentsMargins(14, 0, 14, 0);
    _row->setSpacing(8);
    // This stretch stays the last item of the row and holds the chips to the left; apply() inserts
    // new chips in front of it.
    _row->addStretch(1);
    _scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_scroll);
}

// Keeps one label per history entry, reusing the labels from one call to the next, and stores each
// full text as a property. The visible text is not set here but by fitChips, which must therefore
// run at the end, after every chip has its new text.
void ColorClashMoveHistory::apply(const ColorClashTableModel &model)
{
    const ColorClashActionLog chips = table::historyChips(model.state);
    setAccessibleName(model.strings.moveHistory());
    while (_chips.size() < chips.size()) {
        QLabel *chip = plainLabel(_scroll->widget());
        // The style sheet's border would indent the text by half a letter,
        // which the chip's measure leaves out.
        chip->setIndent(0);
        chip->setStyleSheet(u"QLabel { background: rgba(255,255,255,26); color: white;"
                            u" border: 1px solid rgba(255,255,255,46); border-radius: 13px;"
                            u" padding: 3px 10px; font-size: 12px; }"_s);
        // The number of chips is also the index of the closing stretch: with two chips in the row,
        // the third goes in at index 2, behind them and before the stretch.
        _row->insertWidget(_chips.size(), chip);
        _chips.append(chip);
    }
    while (_chips.size() > chips.size())
        delete _chips.takeLast();
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const ColorClashLastActionSnapshot &entry = *chips[i];
        const QString label = table::moveHistoryLabel(entry, model.state, model.strings);
        QLabel *chip = _chips[i];
        chip->setObjectName(u"color-clash-move-history-"_s + colorclash::toWire(entry.type));
        // The sign is part of the text to be measured and shown, while the tooltip and the
        // accessible name take the label alone.
        chip->setProperty(fullTextProperty, QString(historyEmoji(entry.type) + u' ' + label));
        chip->setToolTip(tooltipText(label));
        chip->setAccessibleName(label);
    }
    fitChips();
}

// The number of chips that fit and their cuts depend on the width, so they are worked out again
// from the stored full texts.
void ColorClashMoveHistory::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitChips();
}

// Works in two passes over the chips, which stand newest first. The first decides which are shown
// and reserves a capped width for each; the second hands out the room left over and sets the texts
// and widths. The lists filled on the way run parallel to _chips, by index.
void ColorClashMoveHistory::fitChips()
{
    const QMargins margins = _row->contentsMargins();
    // A strip 328 wide with margins of 14 leaves 300. The lower bound of 0 covers a strip narrower
    // than its own margins.
    const int room = std::max(0, width() - margins.left() - margins.right());
    // Whole chips first, each at most the chip width, newest first; the
    // newest always shows, however narrow the strip.
    QList<int> natural;
    QList<int> boxes;
    QList<int> wide;
    QList<bool> shown;
    int used = 0;
    for (QLabel *chip : std::as_const(_chips)) {
        // Measured in the style sheet's font, with the label's own box
        // (padding, border, margin) around the text. Not from its size hint:
        // that is never less than the width the chip was last given.
        chip->ensurePolished();
        const QMargins box = chip->contentsMargins();
        boxes.append(box.left() + box.right() + 2 * chip->margin());
        const QString text = chip->property(fullTextProperty).toString();
        natural.append(
            QFontMetrics(chip->font())
                .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, 100), Qt::TextSingleLine, text)
                .width() +
            boxes.last());
        // A chip asks for its full width, but for no more than 190 and no more than the strip has:
        // a text needing 240 in a room of 300 is put down for 190.
        wide.append(std::min({natural.last(), chipMaxWidth, room}));
        const bool first = shown.isEmpty();
        // The gap counts only between chips. In a room of 300, a first chip of 190 and a second of
        // 120 would need 190 + 8 + 120 = 318, so the second is hidden.
        const int needed = first ? wide.last() : used + _row->spacing() + wide.last();
        // Once a chip is left out, the older ones are too, even if a short one would fit;
        // otherwise the history would show a gap nobody could see.
        shown.append(first || (shown.last() && needed <= room));
        chip->setVisible(shown.last());
        if (shown.last())
            used = needed;
    }
    // The room the shown chips leave at the strip's end goes to those cut
    // short, newest first: no label is cut while the strip has space.
    int spare = room - used;
    for (qsizetype i = 0; i < _chips.size(); ++i) {
        if (!shown[i])
            continue;
        QLabel *chip = _chips[i];
        const QString text = chip->property(fullTextProperty).toString();
        // Gives a cut chip what it lacks, as far as the spare room goes. A chip that needs 240 and
        // was given 190 in a room of 300 finds 110 spare, takes 50 and leaves 60 for the next. The
        // inner max keeps the upper bound of std::clamp from falling below its lower one.
        const int given = wide[i] + std::clamp(natural[i] - wide[i], 0, std::max(spare, 0));
        spare -= given - wide[i];
        // The elided text has to fit beside the padding and border, so the box is taken off the
        // given width first.
        chip->setText(
            given >= natural[i]
                ? text
                : QFontMetrics(chip->font()).elidedText(text, Qt::ElideRight, given - boxes[i]));
        // Fixed, so that the row's layout neither squeezes nor stretches the chip away from the
        // width its text was cut for.
        chip->setFixedWidth(given);
    }
}

// ---- Action bars ----------------------------------------------------------

ColorClashActionBars::ColorClashActionBars(QWidget *parent) : QWidget(parent)
{
    _picker = new QWidget(this);
    auto *pickerRow = new QHBoxLayout(_picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(6);
    _pickerLabel = plainLabel(_picker);
    setLabelColor(_pickerLabel, QColor(255, 255, 255, 210), 12, QFont::DemiBold);
    pickerRow->addWidget(_pickerLabel);
    for (ColorClashColor color : colorclash::allColors) {
        auto *swatch = new QToolButton(_picker);
        swatch->setObjectName(u"color-clash-wild-color-"_s + colorclash::toWire(color));
        swatch->setFixedSize(28, 28);
        swatch->setCursor(Qt::PointingHandCursor);
        // The colour is captured by value, one for each swatch. The click only reports the choice;
        // the swatch changes its look when apply() receives a model with that colour selected.
        connect(swatch, &QToolButton::clicked, this, [this, color] {
            if (_callbacks && _callbacks->onPrismColorSelected)
                _callbacks->onPrismColorSelected(color);
        });
        pickerRow->addWidget(swatch);
        _swatches.insert(color, swatch);
    }

    _actions = new QWidget(this);
    auto *actionRow = new QHBoxLayout(_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    const QString outlined =
        u"QPushButton { color: white; border: 1px solid rgba(255,255,255,140);"
        u" border-radius: 12px; padding: 6px 14px; background: rgba(255,255,255,14); }"
        u"QPushButton:disabled { color: rgba(255,255,255,90); border-color: rgba(255,255,255,50);"
        u" }"
        u"QPushButton:focus { border: 2px solid #FFD166; }"_s;
    _draw = new QPushButton(_actions);
    _draw->setObjectName(u"color-clash-draw-button"_s);
    _draw->setIcon(makeIcon(IconKind::add, QColor::fromRgba(0xFF0B2A24), 18));
    _draw->setStyleSheet(u"QPushButton { color: #0B2A24; background: #FFD166; border-radius: 12px;"
                         u" padding: 6px 16px; font-weight: 700; border: none; }"
                         u"QPushButton:disabled { background: rgba(255,209,102,90);"
                         u" color: rgba(11,42,36,140); }"
                         u"QPushButton:focus { border: 2px solid white; }"_s);
    _pass = new QPushButton(_actions);
    _pass->setObjectName(u"color-clash-pass-button"_s);
    _pass->setIcon(makeIcon(IconKind::chevronRight, Qt::white, 18));
    _pass->setStyleSheet(outlined);
    _rematch = new QPushButton(_actions);
    _rematch->setObjectName(u"color-clash-rematch-button"_s);
    _rematch->setIcon(makeIcon(IconKind::refresh, Qt::white, 18));
    _rematch->setStyleSheet(outlined);
    for (QPushButton *button : {_draw, _pass, _rematch}) {
        button->setCursor(Qt::PointingHandCursor);
        actionRow->addWidget(button);
    }
    connect(_draw, &QPushButton::clicked, this, [this] {
        if (_callbacks && _callbacks->onDrawCard)
            _callbacks->onDrawCard();
    });
    connect(_pass, &QPushButton::clicked, this, [this] {
        if (_callbacks && _callbacks->onPassTurn)
            _callbacks->onPassTurn();
    });
    connect(_rematch, &QPushButton::clicked, this, [this] {
        if (_callbacks && _callbacks->onRestartRound)
            _callbacks->onRestartRound();
    });

    _reactions = new QWidget(this);
    auto *reactionRow = new QHBoxLayout(_reactions);
    reactionRow->setContentsMargins(0, 0, 0, 0);
    reactionRow->setSpacing(4);
    // The id is a reference into a temporary list, so the click handler below captures a copy that
    // outlives the loop.
    for (const QString &id : {ColorClashReactionIds::nice, ColorClashReactionIds::oops,
                              ColorClashReactionIds::lastCard}) {
        auto *button = new QToolButton(_reactions);
        button->setObjectName(u"color-clash-reaction-button-"_s + id);
        if (id == ColorClashReactionIds::lastCard) {
            button->setIcon(makeIcon(IconKind::warning, table::amber(), 18));
            button->setIconSize(QSize(18, 18));
        } else {
            button->setText(reactionEmoji(id));
        }
        button->setFixedSize(34, 34);
        button->setCursor(Qt::PointingHandCursor);
        WidgetPaintCache::install(button);
        button->setStyleSheet(u"QToolButton { background: rgba(255,255,255,20); border: 1px solid"
                              u" rgba(255,255,255,60); border-radius: 17px; font-size: 16px; }"
                              u"QToolButton:focus { border: 2px solid #FFD166; }"_s);
        connect(button, &QToolButton::clicked, this, [this, id] {
            if (_callbacks && _callbacks->onQuickReaction)
                _callbacks->onQuickReaction(id);
        });
        reactionRow->addWidget(button);
        _reactionButtons.insert(id, button);
    }

    _rows = new QVBoxLayout(this);
    _rows->setContentsMargins(14, 4, 14, 4);
    _rows->setSpacing(6);
    arrange();
}

// Takes the width to arrange for from the caller rather than from the widget's own size, and
// chooses the rows for it at once.
void ColorClashActionBars::fitWidth(int width)
{
    _width = width;
    arrange();
}

// Tries the arrangements from the flattest to the tallest and keeps the first in which every row
// fits; if none does, the last stays chosen. It must run again whenever a part is shown or hidden
// or a text changes its width, since both enter the sums.
void ColorClashActionBars::arrange()
{
    // One row; then the buttons under the picker and the reactions; then the
    // picker over the buttons and the reactions; then a row each.
    const QList<QList<QList<QWidget *>>> choices = {
        {{_picker, _actions, _reactions}},
        {{_picker, _reactions}, {_actions}},
        {{_picker}, {_actions, _reactions}},
        {{_picker}, {_actions}, {_reactions}},
    };
    const QMargins margins = _rows->contentsMargins();
    // A given width of 360 leaves 332. With parts 200, 230 and 110 wide, one row needs 560 and
    // fails, but picker and reactions together need 320 and the buttons 230, so the second choice
    // is taken.
    const int room = _width - margins.left() - margins.right();
    constexpr int gap = 10;
    QList<QList<QWidget *>> chosen;
    for (const auto &choice : choices) {
        chosen.clear();
        bool fits = true;
        for (const QList<QWidget *> &row : choice) {
            QList<QWidget *> shown;
            int used = 0;
            for (QWidget *part : row) {
                // isHidden() is true only for a part that was hidden on purpose. isVisible() would
                // also be false for every part before the window is shown, and nothing would be
                // arranged.
                if (part->isHidden())
                    continue;
                used += (shown.isEmpty() ? 0 : gap) + part->sizeHint().width();
                shown.append(part);
            }
            fits = fits && used <= room;
            // A row whose parts are all hidden is dropped, so a missing picker leaves no blank
            // line.
            if (!shown.isEmpty())
                chosen.append(shown);
        }
        if (fits)
            break;
    }
    // Most refreshes end in the same rows; leaving the layouts alone then spares the bar a
    // needless new layout.
    if (chosen == _arrangement)
        return;
    _arrangement = chosen;
    // Takes the old rows apart. The three parts are children of this widget, not of the layouts,
    // so deleting rows and items leaves them alive for the new rows.
    while (_rows->count() > 0) {
        QLayoutItem *item = _rows->takeAt(0);
        if (QLayout *layout = item->layout()) {
            while (layout->count() > 0)
                delete layout->takeAt(0);
        }
        // For a row, the item is the layout itself, so this deletes the emptied layout.
        delete item;
    }
    for (const QList<QWidget *> &row : std::as_const(_arrangement)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(gap);
        // A part alone stands in the middle; parts side by side keep to the
        // ends with the room between them.
        if (row.size() == 1)
            line->addStretch(1);
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                line->addStretch(1);
            line->addWidget(row[i]);
        }
        if (row.size() == 1)
            line->addStretch(1);
        _rows->addLayout(line);
    }
}

// Refreshes picker, buttons and reactions from the model. Buttons are disabled rather than hidden
// when they do not apply, so they keep their places during other players' turns.
void ColorClashActionBars::apply(const ColorClashTableModel &model)
{
    const ColorClashSessionState &state = model.state;
    const ColorClashStrings &strings = model.strings;
    const QList<ColorClashCard> hand = state.localHand();
    // The colour picker matters only for wild cards, so it shows as long as the local hand holds
    // at least one, whether or not it is the player's turn.
    const bool hasWild =
        std::any_of(hand.cbegin(), hand.cend(), [](const auto &card) { return card.isWild(); });
    _picker->setVisible(hasWild);
    _pickerLabel->setText(strings.choosePrism());
    for (auto it = _swatches.cbegin(); it != _swatches.cend(); ++it) {
        // The selected colour gets a white border of 3 pixels, the others a faint one of 1 pixel.
        const bool chosen = it.key() == model.selectedPrismColor;
        setStyleSheetIfChanged(
            it.value(),
            u"QToolButton { background: %1; border-radius: 7px; border: %2px solid %3; }"
            u"QToolButton:focus { border-color: #FFD166; }"_s.arg(
                colorCss(table::cardColor(it.key())), chosen ? u"3"_s : u"1"_s,
                chosen ? u"white"_s : u"rgba(255,255,255,90)"_s));
        it.value()->setToolTip(tooltipText(strings.colorName(it.key())));
        it.value()->setAccessibleName(strings.prismColorAccessibilityLabel(it.key(), chosen));
    }

    // False while a host's answer is outstanding, which turns draw and pass off and keeps a second
    // click from sending another move.
    const bool act = table::canAct(state, model.awaitingHost);
    // Affects only what the accessible labels say; draw and pass stay enabled whether or not a
    // card could be played.
    const bool playable = act && !state.playableLocalCards().isEmpty();
    const QString current =
        state.currentPlayer() ? strings.playerName(*state.currentPlayer()) : QString();
    _draw->setText(strings.draw());
    _draw->setEnabled(act);
    _draw->setAccessibleName(strings.actionButtonAccessibilityLabel(strings.draw(), current, act,
                                                                    model.awaitingHost, playable));
    _pass->setText(strings.pass());
    _pass->setEnabled(act);
    _pass->setAccessibleName(strings.actionButtonAccessibilityLabel(strings.pass(), current, act,
                                                                    model.awaitingHost, playable));
    _rematch->setText(strings.restartShortLabel(state));
    // Restarting is tied to the round's phase, not to the turn, so it is open to the local player
    // whoever played last.
    _rematch->setEnabled(state.phase == ColorClashPhase::roundOver);
    _rematch->setAccessibleName(strings.rematchButtonAccessibilityLabel(state));
    _rematch->setToolTip(tooltipText(strings.restartLabel(state)));

    _reactions->setAccessibleName(strings.quickReactions());
    for (auto it = _reactionButtons.cbegin(); it != _reactionButtons.cend(); ++it) {
        it.value()->setToolTip(tooltipText(strings.reactionLabel(it.key())));
        it.value()->setAccessibleName(strings.reactionLabel(it.key()));
    }
    // The picker comes and goes and the texts change: so may the rows.
    arrange();
}

// ---- Hand header ----------------------------------------------------------

ColorClashHandHeader::ColorClashHandHeader(QWidget *parent) : QWidget(parent)
{
    _title = plainLabel(this);
    setLabelColor(_title, Qt::white, 13, QFont::DemiBold);
    _chip = plainLabel(this, u"color-clash-playable-count"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addWidget(_title);
    row->addWidget(_chip);
    row->addStretch(1);
}

// Shows the size of the hand at any time, but the count of playable cards only while the local
// player may act; at other times the chip is hidden.
void ColorClashHandHeader::apply(const ColorClashTableModel &model)
{
    const ColorClashSessionState &state = model.state;
    const int count = int(state.localHand().size());
    _title->setText(model.strings.yourHand() + u" · "_s + QString::number(count));
    const bool act = table::canAct(state, model.awaitingHost);
    _chip->setVisible(act);
    // Stays 0 when the player may not act, without asking the state for playable cards.
    const int playable = act ? int(state.playableLocalCards().size()) : 0;
    _chip->setText(playable > 0 ? model.strings.playableCardsCount(playable)
                                : model.strings.noPlayableCards());
    // Amber when something can be played, grey when not. The one argument fills both places of %1
    // in the sheet, text and border alike.
    const QString color = playable > 0 ? colorCss(table::amber()) : u"#9AA3AE"_s;
    setStyleSheetIfChanged(_chip,
                           u"QLabel { color: %1; border: 1px solid %1; border-radius: 10px;"
                           u" padding: 1px 8px; font-size: 12px; font-weight: 600; }"_s.arg(color));
}

// ---- Round-over overlay ---------------------------------------------------

ColorClashRoundOverOverlay::ColorClashRoundOverOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"color-clash-round-result-summary"_s);
    _card = new QWidget(this);
    _card->setObjectName(u"color-clash-round-result-card"_s);
    _card->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the card itself; a bare rule would pass the background and border on to
    // the labels inside it.
    _card->setStyleSheet(u"#color-clash-round-result-card { background: #141C2E;"
                         u" border: 1px solid rgba(255,255,255,40); border-radius: 18px; }"_s);
    _trophy = plainLabel(_card);
    _trophy->setText(u"🏆"_s);
    _trophy->setAlignment(Qt::AlignCenter);
    _trophy->setFixedSize(56, 56);
    // A radius of 28 is half of the fixed 56, which makes the border a circle.
    _trophy->setStyleSheet(u"QLabel { border: 3px solid #FFD166; border-radius: 28px;"
                           u" font-size: 26px; }"_s);
    _subtitle = plainLabel(_card);
    _headline = plainLabel(_card, u"color-clash-round-result-title"_s);
    _target = plainLabel(_card, u"color-clash-match-target-chip"_s);
    _scoreChip = plainLabel(_card, u"color-clash-round-score-chip"_s);
    _finalCard = plainLabel(_card, u"color-clash-round-final-card"_s);
    // Wrapping makes the card's height depend on its width, which is why placeCard asks the layout
    // for a height to match.
    for (QLabel *label : {_subtitle, _headline, _target, _scoreChip, _finalCard}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    setLabelColor(_subtitle, QColor(255, 255, 255, 180), 13, QFont::DemiBold);
    setLabelColor(_headline, Qt::white, 20, QFont::Bold);
    _target->setStyleSheet(u"QLabel { color: #FFD166; border: 1px solid #FFD166;"
                           u" border-radius: 11px; padding: 2px 10px; font-weight: 700; }"_s);
    _scoreChip->setStyleSheet(u"QLabel { color: white; background: rgba(255,255,255,22);"
                              u" border-radius: 11px; padding: 3px 12px; }"_s);
    _finalCard->setStyleSheet(u"QLabel { color: white; }"_s);
    _rows = new QWidget(_card);
    _rows->setObjectName(u"color-clash-round-result-rows"_s);
    _rows->setAttribute(Qt::WA_StyledBackground, true);
    _rows->setStyleSheet(u"#color-clash-round-result-rows { background: rgba(255,255,255,12);"
                         u" border-radius: 12px; }"_s);
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(12, 6, 12, 6);
    _rowsLayout->setSpacing(0);
    _restart = new QPushButton(_card);
    _restart->setObjectName(u"color-clash-overlay-rematch-button"_s);
    _restart->setIcon(makeIcon(IconKind::refresh, QColor::fromRgba(0xFF0B2A24), 18));
    _restart->setCursor(Qt::PointingHandCursor);
    _restart->setStyleSheet(u"QPushButton { color: #0B2A24; background: #FFD166; border: none;"
                            u" border-radius: 12px; padding: 9px 18px; font-weight: 700; }"
                            u"QPushButton:focus { border: 2px solid white; }"_s);
    connect(_restart, &QPushButton::clicked, this, [this] {
        if (_callbacks && _callbacks->onRestartRound)
            _callbacks->onRestartRound();
    });
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    column->addWidget(_trophy, 0, Qt::AlignHCenter);
    column->addWidget(_subtitle);
    column->addWidget(_headline);
    column->addWidget(_target, 0, Qt::AlignHCenter);
    column->addWidget(_scoreChip, 0, Qt::AlignHCenter);
    column->addWidget(_finalCard, 0, Qt::AlignHCenter);
    column->addWidget(_rows);
    column->addWidget(_restart);

    // Grows the card from 94 percent to its full size. Each step goes through placeCard, which
    // keeps the card centred.
    _entrance = new QVariantAnimation(this);
    _entrance->setDuration(colorclash_table::overlayEntranceMs);
    _entrance->setEasingCurve(QEasingCurve::OutCubic);
    _entrance->setStartValue(0.94);
    _entrance->setEndValue(1.0);
    connect(_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placeCard(value.toReal()); });
    hide();
}

// Lets apply() tell a card that is still growing from one at rest, so that a refresh during the
// entrance does not jump to the full size.
bool ColorClashRoundOverOverlay::isEntering() const
{
    return _entrance->state() == QAbstractAnimation::Running;
}

// Shows and fills the overlay while the round is over and hides it in any other phase. Repeated
// calls during the same round renew the contents in place; the entrance plays only when the
// overlay appears.
void ColorClashRoundOverOverlay::apply(const ColorClashTableModel &model)
{
    const ColorClashSessionState &state = model.state;
    if (state.phase != ColorClashPhase::roundOver) {
        // Stopped as well as hidden, so that no further step moves a hidden card and the next
        // round's entrance starts from the beginning.
        _entrance->stop();
        hide();
        return;
    }
    const ColorClashStrings &strings = model.strings;
    const bool matchWon = state.matchWinnerPlayerId.has_value();
    const ColorClashPlayer *roundWinner =
        state.winnerPlayerId ? state.playerById(*state.winnerPlayerId) : nullptr;
    const ColorClashPlayer *matchWinner = state.matchWinner();
    _subtitle->setText(matchWon ? strings.matchComplete()
                                : strings.roundComplete(state.roundNumber));
    // A match winner takes precedence over the round's winner; with neither among the players, the
    // headline falls back to the bare word.
    if (matchWinner)
        _headline->setText(
            strings.matchWinHeadline(*matchWinner, matchWinner->id == state.localPlayerId));
    else if (roundWinner)
        _headline->setText(
            strings.roundWinHeadline(*roundWinner, roundWinner->id == state.localPlayerId));
    else
        _headline->setText(strings.winner());
    _target->setVisible(matchWon);
    _target->setText(strings.targetScore(state.settings.matchTargetScore));
    // The points of the round are shown in any case; the total follows only when the round's
    // winner is known.
    QString score = strings.pointsCaptured(state.roundScore);
    if (roundWinner)
        score += u" · "_s + strings.totalScore(state.scoreFor(roundWinner->id));
    _scoreChip->setText(score);
    _finalCard->setVisible(state.lastCard.has_value());
    if (state.lastCard) {
        // A wild card passes no colour, even if one was chosen for it, and so gets the dark wild
        // face.
        const QColor color = colorclash_table::cardColor(
            state.lastCard->isWild() ? std::nullopt : state.lastCard->color);
        _finalCard->setText((state.lastCard->isWild() ? u"✨ "_s : u"🎴 "_s) + strings.finalCard() +
                            u" · "_s + strings.cardName(*state.lastCard));
        _finalCard->setStyleSheet(u"QLabel { color: white; background: %1; border-radius: 10px;"
                                  u" padding: 3px 10px; }"_s.arg(colorCss(color)));
    }
    // The rows are built anew on each call. Deleting a layout item does not delete its widget, so
    // the widget goes first, while the item can still name it; takeAt() returns null once the
    // layout is empty and ends the loop.
    while (QLayoutItem *item = _rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ColorClashPlayer> players = colorclash_table::roundResultPlayers(state);
    for (qsizetype i = 0; i < players.size(); ++i) {
        const ColorClashPlayer &player = players[i];
        // An empty optional equals no id, so without a winner no row is marked.
        const bool won = state.winnerPlayerId == player.id;
        auto *row = new QWidget(_rows);
        row->setObjectName(u"color-clash-round-result-row-"_s + player.id);
        row->setAttribute(Qt::WA_StyledBackground, true);
        // The rule is bound to the row's own object name, so the dividing line is not drawn on the
        // labels inside. The first row gets none, having nothing above it.
        row->setStyleSheet(i > 0 ? u"#color-clash-round-result-row-%1 { border-top: 1px solid"
                                   u" rgba(255,255,255,30); }"_s.arg(player.id)
                                 : QString());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        QLabel *icon = plainLabel(row);
        icon->setText(won ? u"🏆"_s : u"🎴"_s);
        QLabel *name = plainLabel(row);
        name->setText(strings.playerName(player));
        QLabel *cards = plainLabel(row, u"color-clash-round-result-score-"_s + player.id);
        cards->setText((won ? strings.emptiedHand()
                            : strings.cardsLeftCount(int(state.handFor(player.id).size()))) +
                       u" · "_s + strings.totalScore(state.scoreFor(player.id)));
        const QColor text = won ? colorclash_table::amber() : QColor(255, 255, 255, 220);
        setLabelColor(name, text, 13, won ? QFont::Bold : QFont::Normal);
        setLabelColor(cards, text, 13, won ? QFont::Bold : QFont::Normal);
        line->addWidget(icon);
        line->addWidget(name, 1);
        line->addWidget(cards);
        _rowsLayout->addWidget(row);
    }
    _restart->setText(strings.restartLabel(state));
    _restart->setAccessibleName(strings.restartLabel(state));
    _restart->setAccessibleDescription(strings.restartActionHint(state));
    setAccessibleName(strings.roundResultAccessibilityLabel(state));
    // Only the step from hidden to shown raises the overlay and starts the entrance.
    if (!isVisible()) {
        show();
        raise();
        _entrance->start();
    }
    // New texts can change the card's height, so it is placed again even when nothing moves: at
    // the animation's present scale while it runs, at 1.0 otherwise.
    placeCard(isEntering() ? _entrance->currentValue().toReal() : 1.0);
}

// Centres the card at the given scale and remembers the scale for resizeEvent. In an overlay of
// 360 by 640, the width is 336; a card that wants 500 in height gets 315.84 by 470 at scale 0.94,
// with its corner at (22.08, 85) before rounding. Only the frame is scaled; the texts keep their
// font sizes.
void ColorClashRoundOverOverlay::placeCard(qreal scale)
{
    _scale = scale;
    const int width = std::min(390, this->width() - 24);
    // heightForWidth gives no positive value when the layout's height does not depend on its
    // width; the size hint stands in then. The result is capped to leave 12 pixels above and
    // below.
    const int height =
        std::min(_card->layout()->heightForWidth(width) > 0 ? _card->layout()->heightForWidth(width)
                                                            : _card->sizeHint().height(),
                 this->height() - 24);
    const QSizeF size = QSizeF(width, height) * scale;
    const QPointF topLeft((this->width() - size.width()) / 2, (this->height() - size.height()) / 2);
    _card->setGeometry(QRectF(topLeft, size).toRect());
}

// Uses the last scale, so a resize during the entrance does not interrupt the growth.
void ColorClashRoundOverOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard(_scale);
}

// Darkens the table beneath with black at alpha 173, that is 255 × 0.68 cut to a whole number; the
// card is a child and is painted on top.
void ColorClashRoundOverOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.68)));
}

// By default a widget ignores a press, which then travels on to its parent; accepting it here ends
// that journey.
void ColorClashRoundOverOverlay::mousePressEvent(QMouseEvent *event)
{
    // The table beneath takes no taps while the round is over.
    event->accept();
}

} // namespace vantrel
