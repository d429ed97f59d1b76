/*
 * Paints the Hold'em table in a graphics scene and joins it to the top bar, the action feed and
 * the betting panel. Data comes in through HoldemTableView's apply, which hands each part its
 * share; HoldemTable works out the award and the layout, then rebuilds its scene items. Clicks
 * return through the panel to act, which checks them against the current state before the
 * callback. The two animations call the same rebuild methods for each frame, so a frame and a
 * fresh model are drawn by one path. Finished parts can be looked up by text keys kept in _parts.
 */
#include "presentation/games/holdem/holdem_table_view.h"

#include "domain/holdem/texas_holdem_rules.h"
#include "platform/errors.h"
#include "presentation/games/holdem/holdem_action_panel.h"
#include "presentation/games/holdem/holdem_chips.h"
#include "presentation/games/holdem/holdem_raise_rules.h"
#include "presentation/games/holdem/holdem_table_art.h"
#include "presentation/games/holdem/holdem_table_items.h"
#include "presentation/games/holdem/texas_holdem_strings.h"
#include "presentation/kit/icons.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Edge of a chip flying from a seat to the pot. queueArt prepares chip pictures at this edge too,
// so a first flight finds them painted.
constexpr qreal flightChip = 42;

// Chip stack edges: a seat's bet, and a share of the paid pot on its way.
qreal betChip(bool compact)
{
    return compact ? 28 : 34;
}

qreal awardChip(bool compact)
{
    return compact ? 36 : 44;
}

QSizeF potBadge(bool compact)
{
    return compact ? QSizeF(82, 44) : QSizeF(98, 52);
}

// The chip picture fills the upper 62 percent of the badge: 98 by 32.24 at full size. Both
// paintPotBadge and queueArt take the size from here, so the picture prepared is the one drawn.
QSizeF potClusterSize(bool compact)
{
    const QSizeF badge = potBadge(compact);
    return {badge.width(), badge.height() * 0.62};
}

// A painter without a device counts as ratio 1.
qreal dprOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Rounds to whole pixels and stays at 1 or more, because Qt refuses a pixel size of 0 or less.
QFont pixelFont(qreal size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

// The stack pictures of an amount, overlapping in a slight zigzag from (0, 0).
// Chips in flight turn every frame: sampling them without smoothing keeps the
// frame cheap, and the motion hides the difference. Their pictures' edges are
// transparent, so the turned outline needs no antialiasing either: with it,
// each picture's spans are enough for Qt to split the draw across the thread
// pool and wait, several times a frame.
void paintChipDisplay(QPainter &painter, qint64 amount, qreal chipSize, int maxStacks,
                      bool moving = false)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !moving);
    if (moving)
        painter.setRenderHint(QPainter::Antialiasing, false);
    const qreal dpr = dprOf(painter);
    const auto stacks = holdemChipStacksForAmount(amount, maxStacks);
    for (int k = 0; k < int(stacks.size()); ++k)
        painter.drawPixmap(holdemChipStackOffset(k, chipSize),
                           holdem_art::chipStack(stacks[std::size_t(k)].value, chipSize, dpr));
}

// The box a moving display of the amount covers, its first chip at the top
// left: the stacks beside it reach past the chip itself.
QSizeF chipDisplaySize(qint64 amount, qreal chipSize, int maxStacks)
{
    // The drop of the second stack is added to the height once there is more than one. A single
    // stack gets a box just as high as the chip.
    const int count = int(holdemChipStacksForAmount(amount, maxStacks).size());
    const qreal lowered = count > 1 ? holdemChipStackOffset(1, chipSize).y() : 0.0;
    return {holdemChipStackDisplayWidth(count, chipSize), chipSize + lowered};
}

// One seat's bet: chips and the amount in a small dark box, scaled down to
// fit the spot it is given and centred in it.
void paintBetStack(QPainter &painter, qint64 amount, bool compact, QSizeF spot)
{
    const qreal chip = betChip(compact);
    const int maxStacks = compact ? 2 : 3;
    const qreal gap = compact ? 4 : 5;
    const QSizeF inset = compact ? QSizeF(5, 3) : QSizeF(6, 4);
    const QFont font = pixelFont(compact ? 12 : 14, QFont::Bold);
    const QString text = QString::number(amount);
    const qreal textW = QFontMetricsF(font).horizontalAdvance(text);
    const int count = int(holdemChipStacksForAmount(amount, maxStacks).size());
    const qreal displayW = holdemChipStackDisplayWidth(count, chip);
    // The size the box would like: insets, chips, gap and figure side by side, as high as the
    // taller of chip and text. Everything below is laid out in these units and the painter is
    // scaled once.
    const QSizeF natural(2 * inset.width() + displayW + gap + textW,
                         2 * inset.height() + std::max(chip, QFontMetricsF(font).height()));
    // The 1.0 keeps a small bet from being blown up to fill its spot. A natural size of 100 by 34
    // in a spot of 50 by 34 gives 0.5, is drawn 50 by 17, and starts 8.5 down so that it sits in
    // the middle.
    const qreal scale =
        std::min({1.0, spot.width() / natural.width(), spot.height() / natural.height()});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((spot.width() - natural.width() * scale) / 2,
                      (spot.height() - natural.height() * scale) / 2);
    painter.scale(scale, scale);
    const QRectF box(QPointF(0, 0), natural);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(box.translated(0, 2), 6, 6);
    painter.setPen(QPen(QColor(241, 193, 91, 90), 1));
    painter.setBrush(QColor(8, 12, 11, 190));
    painter.drawRoundedRect(box, 6, 6);
    // The inner save undoes the shift and the pixmap hint of the chips, so the figure after it is
    // placed from the box's own corner again.
    painter.save();
    painter.translate(inset.width(), (natural.height() - chip) / 2);
    paintChipDisplay(painter, amount, chip, maxStacks);
    painter.restore();
    painter.setFont(font);
    painter.setPen(Qt::white);
    // One unit wider than measured, so that rounding does not cut the last digit.
    painter.drawText(QRectF(inset.width() + displayW + gap, 0, textW + 1, natural.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
    painter.restore();
}

struct PotSegment
{
    QString label;
    qint64 amount = 0;
};

// Draws the total on its badge and, from two segments up, a row of small labels beneath it. With a
// single pot the row would only repeat the total, so neither its width nor its height is counted.
void paintPotBadge(QPainter &painter, qint64 total, const QList<PotSegment> &segments, bool compact,
                   QSizeF place)
{
    const QSizeF badge = potBadge(compact);
    const QFont chipFont = pixelFont(compact ? 8 : 9, QFont::Bold);
    const QFontMetricsF cm(chipFont);
    qreal rowW = 0;
    const qreal rowH = cm.height() + 6;
    QStringList texts;
    for (const PotSegment &segment : segments) {
        texts.append(segment.label + u' ' + QString::number(segment.amount));
        rowW += cm.horizontalAdvance(texts.last()) + 12;
    }
    // Gaps lie between the labels, one fewer than there are labels. The lower limit of 0 matters
    // for an empty list, which would otherwise give a width of -4.
    rowW += std::max<qsizetype>(0, texts.size() - 1) * 4;
    const bool breakdown = segments.size() >= 2;
    // The wider of badge and label row sets the width, and the other is centred under or over it.
    // With the 98-wide badge and a row of 130, the natural width is 130 and the badge starts at
    // 16.
    const QSizeF natural(std::max(badge.width(), breakdown ? rowW : 0.0),
                         badge.height() + (breakdown ? rowH + 3 : 0));
    const qreal scale =
        std::min({1.0, place.width() / natural.width(), place.height() / natural.height()});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((place.width() - natural.width() * scale) / 2,
                      (place.height() - natural.height() * scale) / 2);
    painter.scale(scale, scale);
    const qreal bx = (natural.width() - badge.width()) / 2;
    painter.drawPixmap(QPointF(bx, 0),
                       holdem_art::potCluster(potClusterSize(compact), dprOf(painter)));
    // The pill with the total lies over the lower half of the badge and so covers the foot of the
    // chips: on a 52-high badge it runs from 26 to just under 51.
    const QRectF pill(bx + 6, badge.height() * 0.5, badge.width() - 12, badge.height() * 0.48);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 1));
    painter.setBrush(QColor(6, 10, 9, 215));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(pixelFont(compact ? 15 : 18, QFont::Black));
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, QString::number(total));
    if (breakdown) {
        qreal x = (natural.width() - rowW) / 2;
        const qreal y = badge.height() + 3;
        painter.setFont(chipFont);
        for (const QString &text : texts) {
            // The same text width plus 12, and the same step of 4, as in the sum for rowW; if one
            // changes without the other, the row is no longer centred.
            const qreal w = cm.horizontalAdvance(text) + 12;
            const QRectF chip(x, y, w, rowH);
            painter.setPen(QPen(QColor(241, 193, 91, 90), 1));
            painter.setBrush(QColor(10, 14, 13, 225));
            painter.drawRoundedRect(chip, rowH / 2, rowH / 2);
            painter.setPen(QColor(255, 240, 200));
            painter.drawText(chip, Qt::AlignCenter, text);
            x += w + 4;
        }
    }
    painter.restore();
}

// A solid dot of radius 5 in a faint halo of radius 8, so callers need 16 units across for it.
void paintLiveDot(QPainter &painter, QPointF centre)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(94, 234, 131, 60));
    painter.drawEllipse(centre, 8, 8);
    painter.setBrush(QColor::fromRgba(0xFF5EEA83));
    painter.drawEllipse(centre, 5, 5);
}

constexpr qreal metricsTrayWidth = HoldemTableLayout::metricsTrayWidth;
constexpr qreal metricsTrayHeight = HoldemTableLayout::metricsTrayHeight;

// The tray's words in the viewer's language.
struct MetricsTrayTexts
{
    QString title;
    QString toCall;
    QString canCheck;
    QString currentBet;
};

MetricsTrayTexts metricsTrayTexts(const TexasHoldemStrings &strings, HoldemTablePlace place)
{
    return {strings.trayTitle(place), strings.toCall(), strings.canCheck(), strings.currentBet()};
}

// The viewer's place in the hand: the button first, as its role tags read.
HoldemTablePlace tablePlaceOf(const TexasHoldemHandState &state, int seat)
{
    // A negative index is a viewer without a seat. With fewer than two seats there are no places
    // to name either.
    if (seat < 0 || state.seats.size() < 2)
        return HoldemTablePlace::none;
    // The order of these tests decides when a seat holds two places. With two players the dealer
    // also posts the small blind in the usual rules, and is then named as the button.
    if (seat == state.dealerIndex)
        return HoldemTablePlace::button;
    if (seat == holdemSmallBlindIndex(state))
        return HoldemTablePlace::smallBlind;
    if (seat == holdemBigBlindIndex(state))
        return HoldemTablePlace::bigBlind;
    return HoldemTablePlace::none;
}

// What the tray's metrics read besides the stack: the amount to call while
// the viewer can still bet in this round, the round's bet while one runs.
struct TrayBetting
{
    std::optional<qint64> callAmount;
    std::optional<qint64> currentBet;
};

// Works down the box from its top: the title at 12, the stack and the call pill 20 below that, and
// the line for the current bet another 52 below. The pill and the bet line appear only when their
// values are set, and the rest keeps its place without them.
void paintMetricsTray(QPainter &painter, const QRectF &box, const MetricsTrayTexts &texts,
                      qint64 stack, const TrayBetting &betting)
{
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(QColor(8, 12, 11, 210));
    painter.drawRoundedRect(box, 16, 16);
    const qreal x = box.left() + 16;
    qreal y = box.top() + 12;
    paintLiveDot(painter, QPointF(x + 5, y + 8));
    painter.setFont(pixelFont(13, QFont::Bold));
    painter.setPen(QColor(255, 255, 255, 210));
    painter.drawText(QRectF(x + 16, y, box.width() - 48, 16), Qt::AlignVCenter,
                     QFontMetrics(painter.font())
                         .elidedText(texts.title, Qt::ElideRight, int(box.width() - 48)));
    y += 20;
    const QFont big = pixelFont(38, QFont::Black);
    painter.setFont(big);
    painter.setPen(QColor::fromRgba(0xFF7EE39D));
    // Leaves 100 on the right for the 96-wide pill, which puts a gap of 4 between them. The room
    // is kept even without a pill, so the stack is shortened at the same length either way.
    const QRectF stackBox(x, y, box.width() - 32 - 100, 48);
    painter.drawText(stackBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(big).elidedText(QString::number(stack), Qt::ElideRight,
                                                  int(stackBox.width())));
    // No value and zero differ here: without a value there is no pill, while 0 draws one that says
    // the viewer can check.
    if (const auto callAmount = betting.callAmount) {
        const QRectF pill(box.right() - 16 - 96, y + 2, 96, 44);
        painter.setPen(QPen(QColor(241, 193, 91, 110), 1));
        painter.setBrush(QColor(60, 44, 10, 160));
        painter.drawRoundedRect(pill, 12, 12);
        painter.setFont(pixelFont(10, QFont::Bold));
        painter.setPen(QColor::fromRgba(0xFFF1C15B));
        // The label takes the part from 3 to 22 of the 44-high pill and the amount below takes 18
        // to 42. The boxes overlap by 4, but each text is centred in its own.
        painter.drawText(pill.adjusted(0, 3, 0, -pill.height() / 2), Qt::AlignCenter,
                         QFontMetrics(painter.font())
                             .elidedText(*callAmount != 0 ? texts.toCall : texts.canCheck,
                                         Qt::ElideRight, int(pill.width() - 8)));
        painter.setFont(pixelFont(18, QFont::Black));
        painter.drawText(pill.adjusted(0, pill.height() / 2 - 4, 0, -2), Qt::AlignCenter,
                         QString::number(*callAmount));
    }
    y += 52;
    if (const auto currentBet = betting.currentBet) {
        painter.setFont(pixelFont(12, QFont::DemiBold));
        painter.setPen(QColor(255, 255, 255, 150));
        // Label and amount share one row: the label starts at the left edge, the amount is set
        // against the right edge of the same line.
        painter.drawText(QRectF(x, y, 200, 20), Qt::AlignVCenter, texts.currentBet);
        painter.setFont(pixelFont(15, QFont::Bold));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x, y, box.width() - 32, 20), Qt::AlignVCenter | Qt::AlignRight,
                         QString::number(*currentBet));
    }
}

// The viewer's stack beside its cards when the table is too narrow for the
// metrics tray: a person always sees what they hold.
void paintCompactStack(QPainter &painter, const QRectF &box, qint64 stack)
{
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(QColor(8, 12, 11, 210));
    painter.drawRoundedRect(box, 12, 12);
    paintLiveDot(painter, QPointF(box.center().x(), box.top() + 18));
    const QFont big = pixelFont(22, QFont::Black);
    painter.setFont(big);
    painter.setPen(QColor::fromRgba(0xFF7EE39D));
    // Starts 30 below the top to clear the live dot, whose halo ends at 26.
    const QRectF figure = box.adjusted(6, 30, -6, -10);
    painter.drawText(
        figure, Qt::AlignCenter,
        QFontMetrics(big).elidedText(QString::number(stack), Qt::ElideRight, int(figure.width())));
}

// Works the showdown out again from what a snapshot holds. It needs five board cards and both
// cards of each seat still in the hand; folded seats may stay hidden. If that is not given, or the
// rules raise a VantrelError, there is no result, and modelForSnapshot then falls back to texts
// that name no hand.
std::optional<TexasHoldemShowdownResult> showdownOfSnapshotState(const TexasHoldemHandState &state)
{
    if (state.communityCards.size() < 5)
        return std::nullopt;
    for (const TexasHoldemSeatState &seat : state.seats) {
        if (!seat.hasFolded && seat.holeCards.size() != 2)
            return std::nullopt;
    }
    try {
        return TexasHoldemRules::showdown(state);
    } catch (const VantrelError &) {
        return std::nullopt;
    }
}

} // namespace

// ---------------------------------------------------------------------------

HoldemTable::HoldemTable(QWidget *parent)
    : QGraphicsView(parent), _scene(new QGraphicsScene(this)),
      _flightRun(new QVariantAnimation(this)), _awardRun(new QVariantAnimation(this)),
      _prepareSoon(new QTimer(this))
{
    // A few dozen items, many moving every frame: a spatial index costs more
    // to keep up than it saves.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                   QPainter::TextAntialiasing);
    // The surface is kept as pictures already: a view cache of it would only
    // copy them again whenever the table resizes.
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // With this flag Qt does not restore the painter between items. Painting code for this scene
    // has to set the hints, pen and brush it depends on, or restore what it changes.
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundBrush(Qt::black);
    // Keeps scene point (0, 0) in the view's top left corner, where the layout's coordinates
    // begin. By default a scene smaller than the view would be centred.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumSize(240, 200);

    _flightRun->setDuration(chipFlightMs);
    _flightRun->setEasingCurve(QEasingCurve::OutCubic);
    _flightRun->setStartValue(0.0);
    _flightRun->setEndValue(1.0);
    // The handler reads _model without a test. That holds because a run is started by
    // rebuildFlight itself, which rebuild calls only once there is a model; the award run below
    // follows the same rule through rebuildBets.
    connect(_flightRun, &QVariantAnimation::valueChanged, this, [this] { rebuildFlight(); });
    _prepareSoon->setSingleShot(true);
    _prepareSoon->setInterval(250);
    connect(_prepareSoon, &QTimer::timeout, this, &HoldemTable::queueArt);
    _awardRun->setDuration(awardMs);
    _awardRun->setEasingCurve(QEasingCurve::InOutCubic);
    _awardRun->setStartValue(0.0);
    _awardRun->setEndValue(1.0);
    connect(_awardRun, &QVariantAnimation::valueChanged, this, [this] { rebuildBets(); });

    auto *pot = new HoldemPaintedItem;
    // Stacking order on the table: bets 4, board cards 5 to 5.5, pot 6, award chips 7, the chip
    // flight 8, seats from 20 up and the tray 40. Moving chips therefore pass over the pot and
    // under the markers.
    pot->setZValue(6);
    pot->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    _scene->addItem(pot);
    _pot = pot;
    registerPart(pot, u"texas-holdem-pot-badge"_s);
    auto *tray = new HoldemPaintedItem;
    tray->setZValue(40);
    tray->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    _scene->addItem(tray);
    _tray = tray;
    registerPart(tray, u"texas-holdem-local-hole-cards-tray"_s);
    auto *dealer = new HoldemPaintedItem;
    dealer->setText(u"Dealer"_s);
    // Fully transparent: the item carries its key, place and text but is not seen, and visibleKeys
    // leaves it out because of the opacity.
    dealer->setOpacity(0);
    _scene->addItem(dealer);
    _dealerHost = dealer;
    registerPart(dealer, u"texas-holdem-dealer-host"_s);
    auto *flight = new HoldemPaintedItem;
    flight->setZValue(8);
    flight->hide();
    _scene->addItem(flight);
    _flight = flight;
    // The five board places exist from the start and are not rebuilt. rebuildBoard fills them with
    // the cards dealt so far and gives the others no card.
    for (int i = 0; i < 5; ++i) {
        auto *card = new HoldemBoardCardItem;
        card->setZValue(5);
        _scene->addItem(card);
        _board.push_back(card);
        registerPart(card, u"texas-holdem-community-card-%1"_s.arg(i));
    }
}

HoldemTable::~HoldemTable() = default;

// Sets the item's own name as well as the lookup entry. Further keys for the same item go straight
// into _parts, so that its name stays the one given here.
void HoldemTable::registerPart(QGraphicsObject *item, const QString &key)
{
    item->setObjectName(key);
    _parts.insert(key, item);
}

// Matches by prefix, so a short prefix reaches further than it may seem: "texas-holdem-seat-" also
// takes the bets' keys, which start the same way. A method that drops keys has to put back its
// own, and what it takes from others must be registered again after it.
void HoldemTable::dropParts(const QString &prefix)
{
    for (auto it = _parts.begin(); it != _parts.end();) {
        if (it.key().startsWith(prefix))
            it = _parts.erase(it);
        else
            ++it;
    }
}

// An unknown key gives a null pointer.
QGraphicsObject *HoldemTable::part(const QString &key) const
{
    return _parts.value(key).data();
}

// Several keys may name one item, and then they are listed together. Sorting makes the result
// independent of the order in which parts were registered.
QStringList HoldemTable::visibleKeys() const
{
    QStringList keys;
    for (auto it = _parts.begin(); it != _parts.end(); ++it) {
        if (it.value() && it.value()->isVisible() && it.value()->opacity() > 0)
            keys.append(it.key());
    }
    keys.sort();
    return keys;
}

// The award and the list of displayed seats are worked out before rebuild, which reads both along
// with the model. A viewer without a seat is passed on as a negative index.
void HoldemTable::apply(const HoldemTableModel &model)
{
    _model = model;
    _award = holdemTableAwardForState(model.state, model.settlement);
    const int viewer = model.state.seatOf(model.localPlayerId);
    _displayed = holdemDisplayedSeatIndexes(int(model.state.seats.size()), viewer);
    rebuild(false);
}

// The model is tested first because a locale change can arrive before the first apply, and
// rebuildLocalTray reads the model unchecked.
void HoldemTable::changeEvent(QEvent *event)
{
    // The tray's words follow the locale of the place the table sits in.
    if (event->type() == QEvent::LocaleChange && _model)
        rebuildLocalTray();
    QGraphicsView::changeEvent(event);
}

// The base class goes first so that the viewport has its new size. The scene rectangle is set here
// too because rebuild returns at once while there is no model, and the cleared surface makes
// drawBackground paint a new one.
void HoldemTable::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(viewport()->size())));
    _surface = {};
    rebuild(true);
}

void HoldemTable::drawBackground(QPainter *painter, const QRectF &)
{
    // A table drawn smaller paints its surface at the scene's size, finer by
    // as much, so that it fills the view at the view's own resolution.
    const QSize size = (QSizeF(viewport()->size()) / _scale).toSize();
    // At scale 0.5 a view 400 wide is laid out 800 wide and painted at half the device ratio. The
    // two cancel out, so the picture has as many pixels as the view has on the screen.
    const qreal dpr = devicePixelRatioF() * _scale;
    if (_surface.layers.empty() || _surfaceSize != size || _surfaceDpr != dpr) {
        _surface = holdem_art::tableSurface(size, _layout.compact, dpr);
        _surfaceSize = size;
        _surfaceDpr = dpr;
    }
    // The layers are drawn in list order, later ones over earlier ones, each at its own offset.
    for (const holdem_art::TableSurface::Layer &layer : _surface.layers)
        painter->drawPixmap(layer.at, layer.picture);
    // Once the table has shown, not before its first paint.
    if (_artToPrepare) {
        // Lowered before the call; rebuild raises it again, so the art is looked at once after
        // each rebuild and not with every background paint.
        _artToPrepare = false;
        prepareArt(dpr);
    }
}

// Names what the prepared pictures depend on: the compact layout, the card size, the pixel ratio,
// the players for their avatars, and the viewer, whose own avatar is painted differently.
QString HoldemTable::artKey(qreal dpr) const
{
    QStringList players;
    if (_model) {
        for (const TexasHoldemSeatState &seat : _model->state.seats)
            players.append(seat.player.id);
    }
    // The last call fills both remaining places together, so a percent sign in a player's id is
    // not taken for the place of the next argument.
    return u"%1|%2x%3|%4|%5|%6"_s.arg(_layout.compact)
        .arg(_layout.cardSize.width())
        .arg(_layout.cardSize.height())
        .arg(dpr)
        .arg(players.join(u','), _model ? _model->localPlayerId : QString());
}

// Does nothing while the key is unchanged. Otherwise jobs for the old look are dropped and the 250
// ms timer starts over, so during a steady drag it keeps being put off and queueArt runs after the
// last change.
void HoldemTable::prepareArt(qreal dpr)
{
    const QString key = artKey(dpr);
    if (key == _preparedFor)
        return;
    _preparedFor = key;
    _preparing.clear();
    // Only once the size has settled: a window dragged through many sizes
    // would otherwise paint a deck for each.
    _prepareSoon->start();
}

void HoldemTable::queueArt()
{
    // The device ratio without the table's scale, unlike the surface's: the pot, chip and tray
    // painters ask for pictures at their painter's device ratio, which a scaled view does not
    // alter.
    const qreal dpr = devicePixelRatioF();
    const bool compact = _layout.compact;
    // What the coming frames may draw for the first time: every card at the
    // board's, the tray's and the markers' sizes, every chip stack, the pot
    // and the players' avatars.
    std::vector<std::function<void()>> jobs;
    std::vector<QSizeF> cardSizes{_layout.cardSize, HoldemTableLayout::localTrayCardSize(compact)};
    for (const QSizeF size : holdemMarkerCardSizes())
        cardSizes.push_back(size);
    for (const QSizeF size : cardSizes) {
        // The jobs run after this method has returned, so they capture their values by copy. One
        // picture or two to a job lets prepareSomeArt stop between them.
        jobs.push_back([size, dpr] {
            holdem_art::cardBack(size, dpr);
            holdem_art::spotlightFrame(size, dpr);
        });
        for (const TexasHoldemCard &card : TexasHoldemCard::standardDeck())
            jobs.push_back([card, size, dpr] { holdem_art::cardFace(card, size, dpr); });
    }
    for (const HoldemChipDenomination &chip : holdemChipDenominations()) {
        // The three edges used by paintBetStack, by the award in rebuildBets and by rebuildFlight.
        // A different edge there needs the same change here, or its first frame paints the picture
        // itself.
        for (const qreal edge : {betChip(compact), awardChip(compact), flightChip})
            jobs.push_back(
                [value = chip.value, edge, dpr] { holdem_art::chipStack(value, edge, dpr); });
    }
    jobs.push_back([compact, dpr] { holdem_art::potCluster(potClusterSize(compact), dpr); });
    if (_model) {
        for (const TexasHoldemSeatState &seat : _model->state.seats) {
            const bool isLocal = seat.player.id == _model->localPlayerId;
            for (const qreal diameter : holdemMarkerAvatarDiameters(compact))
                jobs.push_back([id = seat.player.id, diameter, isLocal, dpr] {
                    holdem_art::avatar(id, diameter, isLocal, dpr);
                });
        }
    }
    // Taken from the back: the board's and the tray's cards come soonest.
    std::reverse(jobs.begin(), jobs.end());
    _preparing = std::move(jobs);
    // If a slice is already waiting in the event loop it will find the new list by itself.
    // Starting another here would leave two chains of slices running side by side.
    if (!_sliceQueued)
        prepareSomeArt();
}

// Works off jobs until 1 ms has passed, then queues itself for the rest. The clock is read before
// each job and not during one, so a slow job can overrun the slice by its own length.
void HoldemTable::prepareSomeArt()
{
    _sliceQueued = false;
    // A slice well inside a frame, so a move in progress keeps its pace.
    QElapsedTimer slice;
    slice.start();
    while (!_preparing.empty() && slice.nsecsElapsed() < 1'000'000) {
        const std::function<void()> job = std::move(_preparing.back());
        _preparing.pop_back();
        job();
    }
    if (!_preparing.empty()) {
        _sliceQueued = true;
        // A delay of 0 lets the event loop handle waiting events before the next slice. With the
        // table as its context, the call is dropped if the table is destroyed first.
        QTimer::singleShot(0, this, &HoldemTable::prepareSomeArt);
    }
}

// Brings what is moving to its end state at once. Setting the time to the full length sends a last
// value, which rebuilds the chips at their resting place; stopping alone would leave them where
// the last frame put them.
void HoldemTable::finishAnimations()
{
    if (_flightRun->state() == QAbstractAnimation::Running) {
        _flightRun->setCurrentTime(chipFlightMs);
        _flightRun->stop();
    }
    if (_awardRun->state() == QAbstractAnimation::Running) {
        _awardRun->setCurrentTime(awardMs);
        _awardRun->stop();
    }
    for (HoldemSeatItem *seat : _seats)
        seat->finishAnimation();
    for (HoldemBoardCardItem *card : _board)
        card->finishAnimation();
}

// Counts chips, seats and board cards. The preparation of pictures in the background is not an
// animation and does not count.
bool HoldemTable::isAnimating() const
{
    if (_flightRun->state() == QAbstractAnimation::Running ||
        _awardRun->state() == QAbstractAnimation::Running)
        return true;
    for (HoldemSeatItem *seat : _seats) {
        if (seat->isAnimating())
            return true;
    }
    for (HoldemBoardCardItem *card : _board) {
        if (card->isAnimating())
            return true;
    }
    return false;
}

// Lays the table out again from _model, _award and _displayed and passes the result to its items.
// It waits for both a model and a view with some area: whichever of apply and resizeEvent comes
// second does the first real build.
void HoldemTable::rebuild(bool sizeChanged)
{
    const QSizeF view(viewport()->size());
    if (!_model || view.isEmpty())
        return;
    const bool compactBefore = _layout.compact;
    // A short table with no room for its parts is laid out larger and drawn
    // smaller, all of it alike.
    const int shown = int(_displayed.size());
    const qreal scale = holdemTableScaleFor(view, int(_model->state.seats.size()),
                                            _model->state.seatOf(_model->localPlayerId));
    // Dividing by the scale gives the room the parts are laid out in: a 480 by 300 view at scale
    // 0.5 is laid out as 960 by 600, and the view's transform halves it again.
    const QSizeF size = view / scale;
    if (scale != _scale) {
        _scale = scale;
        setTransform(QTransform::fromScale(scale, scale));
    }
    _scene->setSceneRect(QRectF(QPointF(0, 0), size));
    _layout = HoldemTableLayout::forSize(size, shown);
    // Raised after every layout, even an unchanged one; prepareArt compares its key and returns if
    // nothing differs.
    _artToPrepare = true;
    if (sizeChanged && compactBefore != _layout.compact)
        _surface = {};
    _dealerHost->setPos(_layout.dealerRect.topLeft());
    static_cast<HoldemPaintedItem *>(_dealerHost)->setBox(_layout.dealerRect.size());
    // Seats come before the bets for a reason beyond looks: rebuildSeats drops the keys that begin
    // like a seat's, the bets' among them, and rebuildBets then registers those anew.
    rebuildSeats();
    rebuildBoard();
    rebuildBets();
    rebuildFlight();
    rebuildLocalTray();

    const TexasHoldemHandState &state = _model->state;
    auto *pot = static_cast<HoldemPaintedItem *>(_pot);
    // A paid pot leaves the table: its chips are in the stacks it went to.
    pot->setVisible(!_award);
    // Stays empty once an award is shown. Otherwise the first amount is the main pot and the ones
    // after it are side pots.
    QList<PotSegment> segments;
    if (!_award) {
        for (const qint64 amount : holdemPotSegments(state))
            segments.append({segments.isEmpty() ? u"Main"_s : u"Side"_s, amount});
    }
    const qint64 total = holdemShownPot(state, _award);
    const bool compact = _layout.compact;
    pot->setBox(_layout.potRect.size());
    pot->setPos(_layout.potRect.topLeft());
    // The text lists the total and then the segments. Pots of 300 and 120 with a total of 420 read
    // "420 | Main 300 | Side 120".
    QStringList words{QString::number(total)};
    for (const PotSegment &segment : segments)
        words.append(segment.label + u' ' + QString::number(segment.amount));
    pot->setText(words.join(u" | "_s));
    // The name passed with the painter holds the figures and the compact mark, which is what the
    // captured values can change in the picture. A new value that alters the drawing belongs in
    // this name as well.
    pot->setPainter(pot->text() + (compact ? u" c"_s : QString()),
                    [total, segments, compact](QPainter &painter, QSizeF box) {
                        paintPotBadge(painter, total, segments, compact, box);
                    });
    // The number of side pots changes from hand to hand, so the old keys go first; otherwise a key
    // for a second side pot would outlive it.
    dropParts(u"texas-holdem-main-pot-chip"_s);
    dropParts(u"texas-holdem-side-pot-chip-"_s);
    dropParts(u"texas-holdem-pot-breakdown"_s);
    if (segments.size() >= 2) {
        // The breakdown is painted by the badge; its keys point at the badge.
        _parts.insert(u"texas-holdem-pot-breakdown"_s, _pot);
        _parts.insert(u"texas-holdem-main-pot-chip"_s, _pot);
        for (int i = 1; i < segments.size(); ++i)
            _parts.insert(u"texas-holdem-side-pot-chip-%1"_s.arg(i), _pot);
    }
}

// Keeps one marker item per seat, whether it is drawn or not, so that the index in _seats is the
// seat's index in the state. It describes each seat to its marker first and places the markers
// afterwards, once their real sizes are known.
void HoldemTable::rebuildSeats()
{
    const TexasHoldemHandState &state = _model->state;
    const int n = int(state.seats.size());
    // Deleting a graphics item also takes it out of its scene, so no separate removal is needed.
    while (int(_seats.size()) > n) {
        delete _seats.back();
        _seats.pop_back();
    }
    // Clears the markers' keys and those of the parts painted in them. A seat that has left, lost
    // its role or hidden its cards would otherwise still be found.
    dropParts(u"texas-holdem-seat-"_s);
    dropParts(u"texas-holdem-winning-hole-card-"_s);
    dropParts(u"texas-holdem-winner-chip-gain"_s);
    while (int(_seats.size()) < n) {
        auto *seat = new HoldemSeatItem;
        _scene->addItem(seat);
        _seats.push_back(seat);
    }
    // The order holds seat indexes from back to front. The position in it, rank, becomes the
    // marker's height in the stack below, while i picks the seat and its item.
    std::vector<int> order = _layout.paintOrder(n);
    // Winners are taken from the showdown, so a hand that ends without one marks no seat as
    // winner, though an award may still show its chip gain.
    QStringList winners = _model->showdown ? _model->showdown->winnerIds : QStringList();
    // Markers grow with their cards and tags past their slots: the displayed
    // ones are spread out once all are built.
    std::vector<std::pair<HoldemSeatItem *, HoldemSeatSlot>> placed;
    for (int rank = 0; rank < n; ++rank) {
        const int i = order[std::size_t(rank)];
        HoldemSeatItem *item = _seats[std::size_t(i)];
        const TexasHoldemSeatState &seat = state.seats[std::size_t(i)];
        const bool displayed =
            std::find(_displayed.begin(), _displayed.end(), i) != _displayed.end();
        HoldemSeatLook look;
        look.seat = seat;
        look.roleLabels = holdemSeatRoleLabels(state, i);
        look.isLocal = seat.player.id == _model->localPlayerId;
        look.isCurrentTurn = state.currentTurnIndex == i;
        look.isWinner = winners.contains(seat.player.id);
        look.away = _model->awayPlayerIds.contains(seat.player.id);
        look.chipGain = _award ? _award->winnings.valueOr(seat.player.id, 0) : 0;
        look.chipsReturned = _award ? _award->returned.valueOr(seat.player.id, 0) : 0;
        // Cards are turned up only once the model has a showdown, and a folded player's stay
        // hidden even then.
        look.showHoleCards = _model->showdown.has_value() && !seat.hasFolded;
        look.winningHoleCardIndexes = holdemWinningHoleCardIndexes(_model->winningHandCards, seat);
        look.compact = _layout.compact;
        const HoldemSeatSlot slot = holdemDisplaySeatSlotForIndex(
            i, _layout, n, _displayed, look.showHoleCards,
            seat.isAllIn || look.isWinner || seat.hasFolded || look.away);
        look.depth = slot.depth;
        look.width = slot.width;
        item->apply(look, isVisible());
        item->setZValue(20 + rank);
        if (displayed) {
            placed.emplace_back(item, slot);
            item->setOpacity(1);
            item->show();
        } else {
            // Seats past the sixth opponent and the viewer's own are not drawn.
            item->setPos(0, 0);
            item->setOpacity(0);
            item->hide();
        }
        // A seat that is not drawn keeps this one key. The keys of its inner parts are added only
        // when it is displayed.
        registerPart(item, u"texas-holdem-seat-%1"_s.arg(i));
        if (displayed)
            registerSeatParts(item, look);
    }
    // Built in the same order as placed, so that places[k] belongs to placed[k] in the loop below.
    // The boxes are in scene coordinates, each marker's content moved to its slot.
    std::vector<QRectF> boxes;
    for (const auto &[item, slot] : placed)
        boxes.push_back(item->contentRect().translated(slot.left, slot.top));
    const std::vector<HoldemMarkerPlace> places =
        holdemSpreadMarkers(boxes, {_layout.localTrayRect}, 2, _layout.size.height() - 4);
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const auto &[item, slot] = placed[k];
        // The scale is set before the content rectangle is read again. That rectangle need not
        // begin at the item's origin: with a place at 200 and content starting at -12, the item
        // goes to 212 and its content begins at 200.
        item->setFitScale(places[k].scale);
        item->setPos(slot.left, places[k].top - item->shownContentRect().top());
    }
}

// The parts a marker paints, found by their keys.
void HoldemTable::registerSeatParts(HoldemSeatItem *item, const HoldemSeatLook &look)
{
    const QString id = look.seat.player.id;
    QStringList keys{u"texas-holdem-seat-stack-"_s + id, u"texas-holdem-seat-avatar-ring-"_s + id,
                     u"texas-holdem-seat-avatar-image-"_s + id};
    // One key for each role of the seat, with the tag in small letters, so "SB" ends its key in
    // "-sb".
    for (const QString &label : look.roleLabels)
        keys.append(u"texas-holdem-seat-role-%1-%2"_s.arg(id, label.toLower()));
    // This key carries no player id. When several seats gain chips it points to the one registered
    // last.
    if (look.chipGain > 0)
        keys.append(u"texas-holdem-winner-chip-gain"_s);
    if (look.showHoleCards && !look.seat.holeCards.empty()) {
        keys.append(u"texas-holdem-seat-hole-cards-"_s + id);
        for (int k = 0; k < int(look.seat.holeCards.size()); ++k)
            keys.append(u"texas-holdem-seat-hole-card-%1-%2"_s.arg(id).arg(k));
        for (const int k : look.winningHoleCardIndexes)
            keys.append(u"texas-holdem-winning-hole-card-%1-%2"_s.arg(id).arg(k));
    }
    // Inserted directly and not through registerPart, which would rename the marker with each key.
    for (const QString &key : keys)
        _parts.insert(key, item);
}

// Hands each of the five places its card, or none if it is not dealt yet, and marks the cards that
// belong to the winning hand. With no winning hand in the model the list of lit indexes decides
// alone, and the former highlight keys are gone.
void HoldemTable::rebuildBoard()
{
    const TexasHoldemCards &cards = _model->state.communityCards;
    const std::vector<int> highlighted =
        holdemWinningBoardCardIndexes(_model->winningHandCards, cards);
    dropParts(u"texas-holdem-winning-board-card-"_s);
    const QSizeF cardSize = _layout.cardSize;
    for (int i = 0; i < 5; ++i) {
        HoldemBoardCardItem *item = _board[std::size_t(i)];
        const bool lit = std::find(highlighted.begin(), highlighted.end(), i) != highlighted.end();
        // Each card starts one width and one gap after the last: with cards 60 wide and a gap of
        // 8, the third is 136 from the board's left edge.
        item->setPos(_layout.boardRect.left() + i * (cardSize.width() + _layout.cardGap),
                     _layout.boardRect.top());
        item->apply(i < int(cards.size()) ? std::optional(cards[std::size_t(i)]) : std::nullopt,
                    cardSize, lit, -16, 1.06, isVisible());
        // A lit card lies over its neighbours, which it would otherwise slip under where it is
        // raised or enlarged, but stays below the pot at 6.
        item->setZValue(lit ? 5.5 : 5);
        if (lit)
            _parts.insert(u"texas-holdem-winning-board-card-%1"_s.arg(i), item);
    }
}

// Draws either the bets in front of the seats or, once there is an award, the paid pot on its way
// to them; the two are not shown together. It also serves as the frame handler of the award run,
// which is why it reuses items instead of creating new ones for each frame.
void HoldemTable::rebuildBets()
{
    const TexasHoldemHandState &state = _model->state;
    const int n = int(state.seats.size());
    const std::vector<QRectF> betSpots =
        holdemDisplayBetSpotRects(_layout, n, _displayed, state.seatOf(_model->localPlayerId));
    dropParts(u"texas-holdem-seat-bet-"_s);
    dropParts(u"texas-holdem-settlement-"_s);
    // The items drawn last time, of both kinds, form one pool. What this pass does not take from
    // it is deleted at the end.
    QList<QGraphicsObject *> unused = _bets + _awardChips;
    _bets.clear();
    _awardChips.clear();
    // Takes an item from the pool or makes a new one. Rotation and opacity are set back because
    // the item may have been an award chip, turned and faded, and would keep that as a bet.
    const auto take = [&]() {
        HoldemPaintedItem *item = nullptr;
        if (!unused.isEmpty()) {
            item = static_cast<HoldemPaintedItem *>(unused.takeLast());
        } else {
            item = new HoldemPaintedItem;
            _scene->addItem(item);
        }
        item->setRotation(0);
        item->setOpacity(1);
        item->show();
        return item;
    };

    if (_award) {
        // The id stays the same through frames and resizes, so the run starts only for a new
        // award. A table that is not visible skips to the end instead of playing unseen.
        if (_award->id != _awardId) {
            _awardId = _award->id;
            _awardRun->stop();
            if (isVisible())
                _awardRun->start();
            else
                _awardRun->setCurrentTime(awardMs);
        }
        // Outside a run the progress counts as 1, where the fade is 0. A finished award therefore
        // keeps its chip items at the seats, but they are fully transparent and visibleKeys does
        // not list them.
        const qreal t = _awardRun->state() == QAbstractAnimation::Running
                            ? _awardRun->currentValue().toReal()
                            : 1.0;
        // Opaque for the first 88 percent of the way, then a straight fade: at 0.94 the opacity is
        // 0.5, and at 1 it is 0.
        const qreal fade = t < 0.88 ? 1.0 : (1 - t) / 0.12;
        const qreal chip = awardChip(_layout.compact);
        // Half a sine wave, so the chips leave and arrive at rest height and are highest midway:
        // 56 up, or about 46 when compact.
        const qreal lift = 56 * std::sin(std::numbers::pi * t) * (_layout.compact ? 0.82 : 1);
        const QPointF start = _layout.potCenter();
        // The paid pot leaves the middle in one stack per seat it goes to: the
        // winners' shares, and a bet nobody matched back to its owner.
        for (int i = 0; i < n; ++i) {
            const TexasHoldemSeatState &seat = state.seats[std::size_t(i)];
            // Counts winnings and returned chips together, so a player who won nothing but gets an
            // unmatched bet back has a stack of its own too.
            const qint64 amount = _award->paidTo(seat.player.id);
            if (amount <= 0)
                continue;
            const QPointF target =
                holdemDisplaySeatSlotForIndex(i, _layout, n, _displayed).center();
            const QPointF at = start + (target - start) * t - QPointF(0, lift);
            HoldemPaintedItem *item = take();
            item->setBox(chipDisplaySize(amount, chip, 3));
            // Turns about the middle of the first chip, the same point that setPos puts on the
            // path. About the corner, the chip would swing away from its line while turning.
            item->setTransformOriginPoint(chip / 2, chip / 2);
            item->setPos(at - QPointF(chip / 2, chip / 2));
            // The angle is worked out in radians and given to Qt in degrees. Seat 0 ends at about
            // 46 degrees and each later seat about 3 degrees further, so stacks leaving together
            // do not turn alike.
            item->setRotation(t * (0.8 + 0.05 * i) * 180 / std::numbers::pi);
            item->setOpacity(std::max(0.0, fade));
            item->setZValue(7);
            // A turning item would have its device cache painted again for each new angle. It must
            // be set here because a reused bet item still has the cache on.
            item->setCacheMode(QGraphicsItem::NoCache);
            item->setText(QString::number(amount));
            item->setPainter(item->text() + u' ' + QString::number(chip),
                             [amount, chip](QPainter &painter, QSizeF) {
                                 paintChipDisplay(painter, amount, chip, 3, true);
                             });
            _awardChips.append(item);
            registerPart(item, u"texas-holdem-settlement-chip-"_s + seat.player.id);
        }
    } else {
        // Forgetting the id lets the same award play again if it comes back after a state without
        // one.
        _awardId.clear();
        _awardRun->stop();
        // A seat's stack shows what it bet in this round; the rounds before are
        // in the pot.
        for (int i = 0; i < n; ++i) {
            const TexasHoldemSeatState &seat = state.seats[std::size_t(i)];
            if (seat.currentBet <= 0)
                continue;
            const QRectF spot = betSpots[std::size_t(i)];
            // Bets stand still, so unlike the award chips they are kept as cached pictures.
            HoldemPaintedItem *item = take();
            item->setBox(spot.size());
            item->setPos(spot.topLeft());
            item->setZValue(4);
            item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            const qint64 amount = seat.currentBet;
            const bool compact = _layout.compact;
            item->setText(QString::number(amount));
            item->setPainter(item->text() + (compact ? u" c"_s : QString()),
                             [amount, compact](QPainter &painter, QSizeF box) {
                                 paintBetStack(painter, amount, compact, box);
                             });
            _bets.append(item);
            registerPart(item, u"texas-holdem-seat-bet-"_s + seat.player.id);
        }
    }
    // Items left in the pool have no bet or share to show this time.
    for (QGraphicsObject *item : unused)
        delete item;
}

// Places the one flight item for the current moment of its run. Besides rebuild, each step of the
// animation calls it, so it reads its position from the run and keeps none of its own.
void HoldemTable::rebuildFlight()
{
    auto *item = static_cast<HoldemPaintedItem *>(_flight);
    dropParts(u"texas-holdem-chip-flight"_s);
    const auto &flight = _model->chipFlight;
    const int n = int(_model->state.seats.size());
    // No flight, or one from a seat the state does not have, hides the item. Clearing the id means
    // that the same flight, given again later, starts from the beginning.
    if (!flight || flight->seatIndex < 0 || flight->seatIndex >= n) {
        _flightId.reset();
        _flightRun->stop();
        item->hide();
        return;
    }
    // Only a new id starts the run, so a resize or a repeated model in the middle of a flight does
    // not send the chips back to the seat.
    if (_flightId != flight->id) {
        _flightId = flight->id;
        _flightRun->stop();
        if (isVisible())
            _flightRun->start();
        else
            _flightRun->setCurrentTime(chipFlightMs);
    }
    const qreal t = _flightRun->state() == QAbstractAnimation::Running
                        ? _flightRun->currentValue().toReal()
                        : 1.0;
    const QPointF start = _layout.seatCenter(flight->seatIndex, n);
    const QPointF end = _layout.potCenter();
    // A straight line from seat to pot with a hump on top: the lift is 0 at both ends, 21 at a
    // quarter of the way and 42, one chip, in the middle.
    const QPointF at =
        start + (end - start) * t - QPointF(0, flightChip * (1 - std::abs(2 * t - 1)));
    const qint64 amount = flight->amount;
    item->setBox(chipDisplaySize(amount, flightChip, 3));
    item->setTransformOriginPoint(flightChip / 2, flightChip / 2);
    item->setPos(at - QPointF(flightChip / 2, flightChip / 2));
    // The chips shrink, turn and pale a little as they go, ending at 0.86 of their size, about 24
    // degrees and an opacity of 0.88. After the run they rest over the pot like this until a model
    // comes without the flight.
    item->setScale(1 - 0.14 * t);
    item->setRotation(0.42 * t * 180 / std::numbers::pi);
    item->setOpacity(1 - 0.12 * t);
    item->setText(QString::number(amount));
    item->setPainter(item->text(), [amount](QPainter &painter, QSizeF) {
        paintChipDisplay(painter, amount, flightChip, 3, true);
    });
    item->show();
    // Two keys for one item: the first, also its object name, tells this flight from others, and
    // the second finds whichever flight is shown.
    registerPart(item, u"texas-holdem-chip-flight-%1"_s.arg(flight->id));
    _parts.insert(u"texas-holdem-chip-flight"_s, item);
}

// Rebuilds the viewer's own cards and figures as one painted item. The values are gathered first
// and then go into both the tray's text and its painter, so the text always matches the picture.
void HoldemTable::rebuildLocalTray()
{
    const TexasHoldemHandState &state = _model->state;
    auto *tray = static_cast<HoldemPaintedItem *>(_tray);
    if (state.seats.empty()) {
        tray->hide();
        return;
    }
    // A viewer without a seat (out of chips) holds nothing: its tray shows no
    // one else's cards or stack.
    const int viewer = state.seatOf(_model->localPlayerId);
    // The default seat stands in for a viewer without one and has no cards; the tests on the
    // viewer's index keep its other fields from being shown.
    const TexasHoldemSeatState seat =
        viewer >= 0 ? state.seats[std::size_t(viewer)] : TexasHoldemSeatState();
    // A round of betting runs until the showdown; the viewer bets in it while
    // it is in the hand with chips behind.
    const bool betting = state.street != TexasHoldemStreet::showdown &&
                         state.street != TexasHoldemStreet::handComplete;
    TrayBetting metrics;
    // Folded or all-in viewers still see the round's bet but no call pill, as they have nothing
    // left to decide. After the betting both values stay empty.
    if (viewer >= 0 && betting) {
        metrics.currentBet = state.currentBet;
        if (!seat.hasFolded && !seat.isAllIn)
            metrics.callAmount = holdemCallAmount(state, viewer);
    }
    const MetricsTrayTexts texts =
        metricsTrayTexts(TexasHoldemStrings::of(this), tablePlaceOf(state, viewer));
    const bool compact = _layout.compact;
    const QSizeF card = HoldemTableLayout::localTrayCardSize(compact);
    const qreal gap = HoldemTableLayout::localTrayCardGap(compact);
    // Two cards for a seat dealt in (a hidden card shows its back); none for
    // a viewer the hand has no seat for.
    TexasHoldemCards cards = seat.holeCards;
    constexpr int shown = 2;
    const bool dealtIn = viewer >= 0;
    const QSizeF natural = HoldemTableLayout::localTrayNaturalSize(compact);
    tray->setBox(natural);
    tray->setTransformOriginPoint(0, 0);
    // The tray is painted at its natural size and fitted by width alone, the height following by
    // the same factor: 400 wide in a place of 300 gives 0.75.
    tray->setScale(_layout.localTrayRect.width() / natural.width());
    tray->setPos(_layout.localTrayRect.topLeft());
    QStringList cardWords;
    for (const TexasHoldemCard &c : cards)
        cardWords.append(c.shortLabel());
    QStringList words{cardWords.join(u' ')};
    // A settled hand shows the stack with what the viewer got back, as its
    // seat would.
    const qint64 stack = viewer >= 0 ? holdemShownStack(seat, _award) : 0;
    // What the metrics read, as the tray's text: cards | title | stack |
    // call pill | current bet; when compact, cards | stack.
    if (compact)
        words << QString::number(stack);
    if (!compact) {
        words << texts.title << QString::number(stack);
        if (metrics.callAmount)
            words << (*metrics.callAmount != 0 ? texts.toCall : texts.canCheck) + u' ' +
                         QString::number(*metrics.callAmount);
        if (metrics.currentBet)
            words << texts.currentBet + u' ' + QString::number(*metrics.currentBet);
    }
    tray->setText(words.join(u" | "_s));
    // The " out" mark is needed because a viewer without a seat and one whose cards are hidden
    // both have no card names. Without it the two looks would share one name, though one shows
    // card backs and the other nothing.
    const QString look =
        tray->text() + (compact ? u" c"_s : QString()) + (dealtIn ? QString() : u" out"_s);
    // The painter runs whenever the scene asks, long after this method has ended, so it holds
    // copies of what it draws.
    tray->setPainter(look, [cards, card, gap, compact, stack, metrics, texts,
                            dealtIn](QPainter &painter, QSizeF box) {
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal dpr = dprOf(painter);
        // Card pictures carry a margin for their shadow. Drawing them that much further up and
        // left puts the card itself, not its shadow, on the intended spot.
        const qreal m = holdem_art::cardShadowMargin;
        const qreal top = (box.height() - card.height()) / 2;
        for (int i = 0; i < (dealtIn ? shown : 0); ++i) {
            const QPointF at(i * (card.width() + gap) - m, top - m);
            // A card the state does not give shows its back, so a viewer dealt in has two cards in
            // the tray either way.
            painter.drawPixmap(at, i < int(cards.size())
                                       ? holdem_art::cardFace(cards[std::size_t(i)], card, dpr)
                                       : holdem_art::cardBack(card, dpr));
        }
        if (compact) {
            // The compact stack box starts after two cards and two gaps and is as high as a card:
            // with cards 50 wide and a gap of 6 that is at 112.
            paintCompactStack(painter,
                              QRectF(shown * card.width() + shown * gap, top,
                                     HoldemTableLayout::compactStackWidth, card.height()),
                              stack);
        } else {
            const qreal x =
                shown * card.width() + (shown - 1) * gap + HoldemTableLayout::metricsTrayGap;
            paintMetricsTray(painter,
                             QRectF(x, (box.height() - metricsTrayHeight) / 2, metricsTrayWidth,
                                    metricsTrayHeight),
                             texts, stack, metrics);
        }
    });
    tray->show();
    // This prefix has no dash at its end, so it takes both the single metrics and the key of the
    // whole metrics tray, which exists only in the full layout.
    dropParts(u"texas-holdem-metric"_s);
    dropParts(u"texas-holdem-hole-card-"_s);
    for (int i = 0; i < (dealtIn ? shown : 0); ++i)
        _parts.insert(u"texas-holdem-hole-card-%1"_s.arg(i), tray);
    _parts.insert(u"texas-holdem-metric-stack"_s, tray);
    if (!compact) {
        _parts.insert(u"texas-holdem-metrics-tray"_s, tray);
        _parts.insert(u"texas-holdem-metric-min"_s, tray);
    }
}

// ---------------------------------------------------------------------------

HoldemActionFeedStrip::HoldemActionFeedStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"texas-holdem-action-feed"_s);
    // The fixed height is the one sizeHint gives, so the strip does not grow or shrink with its
    // number of lines.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Turns the latest events into lines and repaints only if something differs. The keys join the
// event's sequence number and its row, so two events with the same wording are still told apart.
void HoldemActionFeedStrip::apply(const QList<TexasHoldemActionFeedEvent> &events,
                                  const QHash<QString, QString> &namesById)
{
    QStringList lines;
    QStringList keys;
    const auto shown = holdemShownFeedEvents(events);
    for (int i = 0; i < shown.size(); ++i) {
        lines.append(holdemActionFeedLine(shown[i], namesById));
        keys.append(u"texas-holdem-action-feed-%1-%2"_s.arg(shown[i].sequence).arg(i));
    }
    if (lines == _lines && keys == _keys)
        return;
    _lines = lines;
    _keys = keys;
    // Shows or hides the strip by its content alone. HoldemTableView sets the visibility again
    // after this call, to take the model's own switch into account.
    setVisible(!_lines.isEmpty());
    update();
}

QSize HoldemActionFeedStrip::sizeHint() const
{
    // Always room for three lines, so the table above keeps its size (and its
    // painted surface) as the first lines of a hand arrive.
    return {320, 8 + 17 * 3};
}

void HoldemActionFeedStrip::paintEvent(QPaintEvent *)
{
    if (_lines.isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(6, 9, 8, 235));
    // Rules as one-pixel fills: a translucent pen line is blended pixel by
    // pixel, and Qt splits those spans across the thread pool and waits.
    painter.fillRect(QRect(0, 0, width(), 1), QColor(255, 255, 255, 40));
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 40));
    const QFont font = pixelFont(12, QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(235, 240, 236));
    const QFontMetrics metrics(font);
    for (int i = 0; i < _lines.size(); ++i) {
        // Rows of 17 below a border of 4, which for three lines and the same border at the foot
        // makes the 59 of sizeHint.
        const QRect line(14, 4 + 17 * i, width() - 28, 17);
        painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(_lines[i], Qt::ElideRight, line.width()));
    }
}

// ---------------------------------------------------------------------------

namespace {

// Height of the bar with its one row: the 50-high back button and the row's margins of 12 and 8
// fit inside it. placeAccessory adds to it when a second row is needed.
constexpr int barHeight = 78;

// The icon takes 48 percent of the button, cut to whole pixels: 24 in a button of 50 and 22 in one
// of 46.
QToolButton *squareButton(IconKind icon, int size, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setFixedSize(size, size);
    button->setIcon(makeIcon(icon, QColor(235, 240, 236), int(size * 0.48)));
    button->setIconSize(QSize(int(size * 0.48), int(size * 0.48)));
    button->setStyleSheet(u"QToolButton { background: rgba(16,20,19,0.92); border: 1px solid "
                          "rgba(255,255,255,0.16); border-radius: 14px; }"
                          "QToolButton:focus { border-color: #8ab4f8; }"_s);
    return button;
}

} // namespace

HoldemRoomPill::HoldemRoomPill(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"texas-holdem-room-pill"_s);
    setMaximumWidth(220);
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// An unchanged label costs no repaint. A new one also calls updateGeometry, because the width
// asked for depends on the name and the count.
void HoldemRoomPill::apply(const HoldemRoomLabel &room)
{
    if (room == _room)
        return;
    _room = room;
    setToolTip(room.name);
    updateGeometry();
    update();
}

QString HoldemRoomPill::text() const
{
    return u"%1 %2/%3"_s.arg(shownName()).arg(_room.players).arg(_room.capacity);
}

// A table that still has its default name shows it in the viewer's language; a name somebody chose
// is shown as it is. The stored label is not altered.
QString HoldemRoomPill::shownName() const
{
    return TexasHoldemStrings::isDefaultTableName(_room.name)
               ? TexasHoldemStrings::of(this).defaultTableName()
               : _room.name;
}

// A new language can change the default name and with it the width, so the layout is asked again
// as well as the paint.
void HoldemRoomPill::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

namespace {

QString roomCount(const HoldemRoomLabel &room)
{
    return u"%1/%2"_s.arg(room.players).arg(room.capacity);
}

// Shared by the size hints and paintEvent, which must add up to the same row: padding, icon, gap,
// name, gap, dot, gap, count, padding.
constexpr int pillPadding = 14;
constexpr int pillIcon = 16;
constexpr int pillDot = 16;
constexpr int pillGap = 6;

} // namespace

QSize HoldemRoomPill::sizeHint() const
{
    const QFontMetrics bold(pixelFont(14, QFont::Bold));
    // The parts that do not give way come to 78 plus the width of the count. With a count of 30
    // and a name of 90 the hint is 199, one unit of slack included; a long name stops it at 220,
    // the maximum set in the constructor.
    const int fixed = 2 * pillPadding + pillIcon + pillDot + 3 * pillGap +
                      bold.horizontalAdvance(roomCount(_room));
    return {std::min(220, fixed + bold.horizontalAdvance(shownName()) + 1), 44};
}

QSize HoldemRoomPill::minimumSizeHint() const
{
    const QFontMetrics bold(pixelFont(14, QFont::Bold));
    // The count always shows; the name gives way down to an ellipsis.
    return {2 * pillPadding + pillIcon + pillDot + 3 * pillGap +
                bold.horizontalAdvance(roomCount(_room)) + bold.horizontalAdvance(u"W…"_s),
            44};
}

void HoldemRoomPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the one-pixel outline falls on whole pixels and is not cut
    // off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 41), 1));
    painter.setBrush(QColor(16, 20, 19, 235));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QFont bold = pixelFont(14, QFont::Bold);
    const QFontMetrics metrics(bold);
    const QString count = roomCount(_room);
    qreal x = pillPadding;
    const qreal mid = box.center().y();
    painter.drawPixmap(QPointF(x, mid - pillIcon / 2.0),
                       makeIcon(IconKind::hotspot, QColor(238, 242, 239), pillIcon)
                           .pixmap(QSize(pillIcon, pillIcon), devicePixelRatioF()));
    x += pillIcon + pillGap;
    const qreal countW = metrics.horizontalAdvance(count);
    // What is left for the name once the parts to its right are counted. At a width of 199 with a
    // count of 30 this gives 91, just enough for a name of 90.
    const qreal nameW = width() - pillPadding - countW - pillDot - 2 * pillGap - x;
    painter.setFont(bold);
    painter.setPen(QColor(238, 242, 239));
    // In a very narrow pill the room can come out negative, so it is held at 0 before the text is
    // shortened.
    const QString name = metrics.elidedText(shownName(), Qt::ElideRight, int(std::max(0.0, nameW)));
    const qreal drawnW = metrics.horizontalAdvance(name);
    painter.drawText(QRectF(x, 0, drawnW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    // Moves on by the width drawn and not by the room there was, so the dot and the count follow a
    // short name closely.
    x += drawnW + pillGap;
    paintLiveDot(painter, QPointF(x + pillDot / 2.0, mid));
    x += pillDot + pillGap;
    painter.setPen(QColor(238, 242, 239));
    painter.drawText(QRectF(x, 0, countW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, count);
}

// Sets up two rows, of which the lower stays empty until placeAccessory moves the accessory there.
// The stretches on both sides of the pill keep it in the middle; the pill and the back button
// start hidden and appear through setRoom and setOnBack.
HoldemTopBar::HoldemTopBar(QWidget *parent)
    : QWidget(parent), _pill(new HoldemRoomPill(this)), _hidden(new QLabel(this))
{
    setFixedHeight(barHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _row = new QHBoxLayout;
    auto *row = _row;
    row->setContentsMargins(18, 12, 18, 8);
    row->setSpacing(10);
    column->addLayout(row);
    _under = new QHBoxLayout;
    _under->setContentsMargins(18, 0, 18, 8);
    column->addLayout(_under);
    auto *back = squareButton(IconKind::arrowBack, 50, this);
    back->setObjectName(u"texas-holdem-back-button"_s);
    back->setToolTip(u"返回聊天"_s);
    connect(back, &QToolButton::clicked, this, [this] {
        if (_onBack)
            _onBack();
    });
    // Shown only with somewhere to go; its corner stays free without it (a
    // window may draw its own exit there).
    QSizePolicy keepSlot = back->sizePolicy();
    keepSlot.setRetainSizeWhenHidden(true);
    back->setSizePolicy(keepSlot);
    back->hide();
    _back = back;
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(_pill, 0);
    _pill->hide();
    row->addStretch(1);
    row->addWidget(squareButton(IconKind::soundWave, 46, this));
    auto *reset = squareButton(IconKind::settings, 46, this);
    reset->setObjectName(u"texas-holdem-reset-hand"_s);
    connect(reset, &QToolButton::clicked, this, [this] {
        if (_onResetHand)
            _onResetHand();
    });
    _reset = reset;
    row->addWidget(reset);
    // Street and pot, present for lookup but never seen.
    _hidden->setGeometry(0, 0, 1, 1);
    _hidden->setStyleSheet(u"color: transparent;"_s);
    _hidden->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Replaces the reset handler on each call. An empty one leaves the button without effect, since
// the click tests it first.
void HoldemTopBar::apply(const QString &title, qint64 potTotal, std::function<void()> onResetHand)
{
    _tokens = {title, u"Pot "_s + QString::number(potTotal)};
    _hidden->setText(_tokens.join(u'\n'));
    _onResetHand = std::move(onResetHand);
}

void HoldemTopBar::setOnBack(std::function<void()> onBack)
{
    _onBack = std::move(onBack);
    _back->setVisible(bool(_onBack));
}

// Without a room the pill is only hidden and keeps its last label. Its place in the row does not
// stay reserved, unlike that of the back button.
void HoldemTopBar::setRoom(const std::optional<HoldemRoomLabel> &room)
{
    if (room)
        _pill->apply(*room);
    _pill->setVisible(room.has_value());
}

// Takes a widget into the bar, in the row or below it. The width function, if given, replaces the
// size hint as the width it needs; it is taken anew each time, while the widget is inserted only
// if it is new or has been moved to another parent. A null widget changes nothing.
void HoldemTopBar::setAccessory(QWidget *widget, std::function<int()> wantedWidth)
{
    if (!widget)
        return;
    _accessoryWidth = std::move(wantedWidth);
    if (_accessory != widget || widget->parentWidget() != this) {
        _accessory = widget;
        // Between the pill and the buttons on the right, taking the spare width.
        _row->insertWidget(_row->indexOf(_pill) + 1, widget, 1);
    }
    // The insertion above is only a first guess; this decides which row the accessory belongs in
    // at the present width.
    placeAccessory();
}

void HoldemTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAccessory();
}

// Chooses between the row and the line under it. It adds up what the row needs at its preferred
// widths and lets the accessory stay only if all of it fits; otherwise it moves below and the bar
// grows.
void HoldemTopBar::placeAccessory()
{
    // With no accessory, or one that another parent has taken over, the bar goes back to its
    // single row.
    if (!_accessory || _accessory->parentWidget() != this) {
        setFixedHeight(barHeight);
        return;
    }
    // What the row holds besides it, at the widths it asks for: only the
    // bar's width decides, never the height the choice gives it.
    int others = _row->contentsMargins().left() + _row->contentsMargins().right();
    int count = 0;
    for (int i = 0; i < _row->count(); ++i) {
        QWidget *widget = _row->itemAt(i)->widget();
        // The back button keeps its place when hidden.
        if (!widget || widget == _accessory || (widget->isHidden() && widget != _back))
            continue;
        // The hint is held between the widget's own limits, so the square buttons count at their
        // fixed size whatever their style suggests.
        others +=
            std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
        ++count;
    }
    const int wanted = _accessoryWidth ? _accessoryWidth() : _accessory->sizeHint().width();
    // With the accessory there are count + 1 widgets and so count gaps. In a bar 700 wide with a
    // hidden pill, margins of 36, buttons of 50, 46 and 46 and three gaps of 10 make 208, so an
    // accessory wanting up to 492 stays in the row.
    const bool inRow = others + count * _row->spacing() + wanted <= width();
    const bool wasInRow = _row->indexOf(_accessory) >= 0;
    // Moved only when the choice changes, so repeated resizing does not take it out and put it
    // back. It leaves its old layout before it enters the other.
    if (inRow && !wasInRow) {
        _under->removeWidget(_accessory);
        _row->insertWidget(_row->indexOf(_pill) + 1, _accessory, 1);
    } else if (!inRow && wasInRow) {
        _row->removeWidget(_accessory);
        _under->addWidget(_accessory, 1);
    }
    // In the row it takes all the spare width, so its status reads whole;
    // without it the pill keeps the middle.
    for (int i = 0; i < _row->count(); ++i) {
        if (_row->itemAt(i)->spacerItem())
            _row->setStretch(i, inRow ? 0 : 1);
    }
    setFixedHeight(inRow ? barHeight : barHeight + _accessory->sizeHint().height() + 8);
}

// ---------------------------------------------------------------------------

HoldemTableView::HoldemTableView(QWidget *parent)
    : QWidget(parent), _topBar(new HoldemTopBar(this)), _table(new HoldemTable(this)),
      _feed(new HoldemActionFeedStrip(this)), _panel(new HoldemActionPanel(this))
{
    setAttribute(Qt::WA_StyledBackground);
    // In a style sheet the "::" of a namespace is written "--"; with the plain class name the rule
    // would not match.
    setStyleSheet(u"vantrel--HoldemTableView { background: black; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_topBar);
    column->addWidget(_table, 1);
    column->addWidget(_feed);
    column->addWidget(_panel);
    _feed->hide();
}

// A model already shown is applied again, because the panel's buttons and the reset handler are
// built from the callbacks during apply and would keep the old ones.
void HoldemTableView::setCallbacks(HoldemTableViewCallbacks callbacks)
{
    _callbacks = std::move(callbacks);
    _topBar->setOnBack(_callbacks.onBack);
    if (_model)
        apply(*_model);
}

// Gives -1 before the first model, which callers treat like a viewer without a seat.
int HoldemTableView::viewerSeatIndex() const
{
    return _model ? _model->table.state.seatOf(_model->table.localPlayerId) : -1;
}

// Worked out from the state each time and not stored, so it cannot fall behind a new model. It is
// empty for a viewer without a seat.
std::optional<HoldemRaiseBounds> HoldemTableView::raiseBounds() const
{
    const int viewer = viewerSeatIndex();
    if (viewer < 0)
        return std::nullopt;
    const TexasHoldemHandState &state = _model->table.state;
    return holdemActionChoices(state, viewer, state.currentTurnIndex == viewer).raiseBounds;
}

// The target the panel shows and a raise will send. With bounds it is the viewer's choice, or the
// lowest raise until there is one, fitted to the bounds. Without them it is only a figure to show:
// a bet of 40 and a minimum raise of 20 give 60.
qint64 HoldemTableView::raiseTarget() const
{
    if (!_model)
        return 0;
    const TexasHoldemHandState &state = _model->table.state;
    const auto bounds = raiseBounds();
    if (!bounds)
        return state.currentBet + state.minRaise;
    return holdemSnapRaiseTarget(_chosenRaiseTarget.value_or(bounds->lowest), *bounds,
                                 state.bigBlind);
}

void HoldemTableView::apply(const HoldemTableViewModel &given)
{
    // The copy is needed for more than the names changed in it: setCallbacks passes the stored
    // model itself, which is assigned to further down.
    HoldemTableViewModel model = given;
    holdemNameSeatsForViewer(model.table.state, model.actionFeed, model.table.localPlayerId);
    // A chosen raise holds only within one decision. It is dropped when the hand, the street or
    // the player to act changes, and kept when the same situation is sent again, so a repeated
    // update does not move the viewer's slider back.
    if (_model) {
        const TexasHoldemHandState &old = _model->table.state;
        const TexasHoldemHandState &now = model.table.state;
        if (_model->handNumber != model.handNumber || old.street != now.street ||
            old.currentTurnIndex != now.currentTurnIndex)
            _chosenRaiseTarget.reset();
    }
    _model = model;
    const TexasHoldemHandState &state = model.table.state;
    // The table goes first because it works out the award, and the top bar's pot below depends on
    // it: once the pot is paid, the bar shows nothing left in it.
    _table->apply(model.table);
    _topBar->apply(holdemStreetLabel(state.street), holdemShownPot(state, _table->award()),
                   model.offerResetHand ? _callbacks.onResetHand : nullptr);
    _topBar->resetButton()->setEnabled(model.offerResetHand);
    _feed->apply(model.actionFeed, holdemPlayerNamesById(state));
    // Comes after the feed's own apply, which may have shown the strip by itself, and so has the
    // last word.
    _feed->setVisible(model.showActionFeed && !_feed->lines().isEmpty());
    applyPanel();
}

// Builds the panel's model and callbacks afresh from the current model. Both apply and
// setRaiseTarget end here, so a model must be set before it is called.
void HoldemTableView::applyPanel()
{
    const HoldemTableViewModel &m = *_model;
    const int viewer = viewerSeatIndex();
    HoldemActionPanelModel panel;
    panel.state = m.table.state;
    panel.viewerSeatIndex = viewer;
    // The viewer may act only when seated and when the turn is its own; without the first test, an
    // index of -1 would equal a turn index of -1 when nobody is to act.
    panel.mayAct = viewer >= 0 && m.table.state.currentTurnIndex == viewer;
    if (m.showdownInPanel)
        panel.showdown = m.table.showdown;
    panel.settlement = m.settlement;
    panel.snapshotSummary = m.snapshotSummary;
    panel.tableComplete = m.tableComplete;
    panel.viewerEliminated = m.viewerEliminated;
    panel.raiseTarget = raiseTarget();
    HoldemActionPanelCallbacks callbacks;
    callbacks.onRaiseTargetChanged = [this](qint64 value) { setRaiseTarget(value); };
    callbacks.onFold = [this] { act(TexasHoldemActionType::fold); };
    // One button serves both actions, and which one is meant is decided at the click from the
    // state of that moment, not from the state the panel was built with.
    callbacks.onCheckOrCall = [this] {
        const int seat = viewerSeatIndex();
        const bool toCall = seat >= 0 && _model->table.state.callAmountFor(seat) > 0;
        act(toCall ? TexasHoldemActionType::call : TexasHoldemActionType::check);
    };
    callbacks.onRaise = [this] { act(TexasHoldemActionType::raise); };
    callbacks.onAllIn = [this] { act(TexasHoldemActionType::allIn); };
    // Without an offer the callback stays empty, so the panel receives nothing to call for the
    // next hand.
    if (m.offerNextHand)
        callbacks.onNextHand = [this] {
            if (_callbacks.onNextHand)
                _callbacks.onNextHand();
        };
    _panel->setCallbacks(callbacks);
    _panel->apply(panel);
}

// Stores the value after fitting it to the bounds, then refreshes the panel, so what the panel
// shows is the value that will be sent. While no raise is open the call is ignored.
void HoldemTableView::setRaiseTarget(qint64 value)
{
    const auto bounds = raiseBounds();
    if (!bounds || !_model)
        return;
    _chosenRaiseTarget = holdemSnapRaiseTarget(value, *bounds, _model->table.state.bigBlind);
    applyPanel();
}

void HoldemTableView::act(TexasHoldemActionType type)
{
    if (!_model || !_callbacks.onAction)
        return;
    const int viewer = viewerSeatIndex();
    const TexasHoldemHandState &state = _model->table.state;
    // Only the viewer's own turn, and only what the rules allow.
    if (viewer < 0 || state.currentTurnIndex != viewer || !TexasHoldemRules::isLegal(state, type))
        return;
    // The target bet stays empty for the other actions. A raise takes it from raiseTarget at this
    // moment, and is dropped if there are no bounds to fit it to.
    TexasHoldemAction action{type, std::nullopt};
    if (type == TexasHoldemActionType::raise) {
        if (!raiseBounds())
            return;
        action.targetBet = raiseTarget();
    }
    _callbacks.onAction(action);
}

// The snapshot carries no absences, so they are added between building the model and applying it.
void HoldemTableView::setSnapshot(const TexasHoldemTableSnapshot &snapshot,
                                  const QString &localPlayerId, const QStringList &awayPlayerIds)
{
    HoldemTableViewModel model = modelForSnapshot(snapshot, localPlayerId);
    model.table.awayPlayerIds = awayPlayerIds;
    apply(model);
}

// Turns a snapshot into the full view model without reading or changing this view. An unsettled
// hand gets just its state; a settled one also gets a showdown, if it can be worked out, and the
// three lines of text. The state is moved into the model last.
HoldemTableViewModel HoldemTableView::modelForSnapshot(const TexasHoldemTableSnapshot &snapshot,
                                                       const QString &localPlayerId)
{
    HoldemTableViewModel model;
    TexasHoldemHandState state = holdemStateFromSnapshot(snapshot);
    model.handNumber = snapshot.handNumber;
    model.table.localPlayerId = localPlayerId;
    model.table.settlement = snapshot.settlement;
    model.tableComplete = snapshot.tableComplete;
    model.viewerEliminated = snapshot.eliminatedPlayerIds.contains(localPlayerId);
    model.actionFeed = snapshot.actionFeedEvents;
    // Has to come before the summary below, which takes the players' names from this state.
    holdemNameSeatsForViewer(state, model.actionFeed, localPlayerId);
    model.offerNextHand = !snapshot.tableComplete;
    model.showdownInPanel = false;
    if (snapshot.settlement) {
        const auto showdown = showdownOfSnapshotState(state);
        model.table.showdown = showdown;
        // A viewer without a seat won nothing, whoever sits first; a bet
        // nobody matched came back to its player, not won.
        const InsertionOrderedMap<qint64> winnings =
            holdemWonChips(state, snapshot.settlement->winningsByPlayerId);
        const qint64 won =
            state.seatOf(localPlayerId) >= 0 ? winnings.valueOr(localPlayerId, 0) : 0;
        HoldemResultSummary summary;
        // With 120 won the label is "You win 120". A viewer who won nothing, or only got an
        // unmatched bet back, reads that the hand is complete.
        summary.label = won >= 1 ? u"You win "_s + QString::number(won) : u"Hand complete"_s;
        QStringList parts;
        // Points into state.seats at the first winner in seat order. It is valid only until the
        // state is moved away at the end, so its uses have to stay above that.
        const TexasHoldemSeatState *first = nullptr;
        for (const TexasHoldemSeatState &seat : state.seats) {
            if (!snapshot.settlement->winnerPlayerIds.contains(seat.player.id))
                continue;
            if (!first)
                first = &seat;
            parts.append(seat.player.name + u" +"_s +
                         QString::number(winnings.valueOr(seat.player.id, 0)));
        }
        summary.winnerLine = parts.isEmpty() ? u"Winner pending"_s : parts.join(u" / "_s);
        // Present only when there is both a seated winner and a showdown. A pot won because the
        // others folded may lack the cards for one, and then no hand is named.
        const TexasHoldemHandEvaluation *evaluation =
            first && showdown ? showdown->evaluations.find(first->player.id) : nullptr;
        // The end of the table comes before everything else, even a known winning hand, since no
        // further hand follows it.
        if (snapshot.tableComplete)
            summary.handLine = u"Table complete"_s;
        else if (!evaluation)
            summary.handLine = u"Waiting for host to start next hand"_s;
        else
            summary.handLine = u"Winning hand: "_s + holdemHandTypeLabel(evaluation->type);
        // An evaluation exists only together with a first winner, so the pointer can be followed
        // here without another test.
        if (evaluation)
            model.table.winningHandCards =
                holdemWinningHandCards(state.communityCards, *evaluation, *first);
        model.snapshotSummary = summary;
    }
    model.table.state = std::move(state);
    return model;
}

} // namespace vantrel
