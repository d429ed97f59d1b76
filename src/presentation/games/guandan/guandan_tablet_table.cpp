/*
 * Builds the tablet view of the game: a bar with buttons and chips, a scaled scene with four
 * seats, the pot and the trick, and a played-card counter floating above. The table keeps the last
 * snapshot and passes it to the stage, which keeps its own copy together with the current cues.
 * Snapshots, cues and resizes all end in the stage's layoutStage(), which places the panels and
 * cards first and then the effects that depend on them. On the table a resize runs apply() again,
 * because the chips that fit and the counter's place depend on the width.
 */
#include "presentation/games/guandan/guandan_tablet_table.h"

#include "presentation/kit/elided_label.h"

#include "presentation/games/guandan/guandan_card_item.h"
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_surface_effects.h"
#include "presentation/games/guandan/guandan_table_chrome.h"
#include "presentation/games/guandan/guandan_table_rules.h"
#include "presentation/games/guandan/guandan_tablet_items.h"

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

// Creates the scene items once; later layouts only move, resize and refill them. The trick's cards
// are the exception, since their number changes with each play.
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
    setAlignment(Qt::AlignCenter);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // The array is indexed by the value of GuandanSeat, here and in layoutStage(), so those values
    // must stay within 0 to 3.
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
    _landing = new GuandanTrickLandingItem;
    // The flying effects lie above the trick's cards, which start at z 5 and go up by one each,
    // and the interaction flight at 60 lies above the landing.
    _landing->setZValue(50);
    _landing->hide();
    _scene->addItem(_landing);
    _interaction = new GuandanInteractionFlightItem;
    _interaction->setZValue(60);
    _interaction->hide();
    _scene->addItem(_interaction);
    // The shake only reports an offset; moveTable() applies it to the items, so the effects layer
    // itself stays still.
    _shake = new GuandanTableShake([this](QPointF offset) { moveTable(offset); }, this);
    _placements = std::make_unique<GuandanPlacementFlightLayer>(
        _scene, guandan_effects::PlacementFlightSurface::tabletTable);
}

// An absent cue is stored as well and ends the effect: the layout that follows hides the landing
// item and brings the static cards back.
void GuandanTabletStage::setCues(const std::optional<GuandanVisualEffectCue> &visual,
                                 const std::optional<GuandanInteractionEffectCue> &interaction)
{
    _visualCue = visual;
    _interactionCue = interaction;
    layoutStage();
}

// Shifts the items by their transform and leaves their positions to layoutStage(), so a layout in
// the middle of a shake does not lose its place. Each call replaces the previous shift instead of
// adding to it, and a zero offset puts the table back at rest.
void GuandanTabletStage::moveTable(QPointF offset)
{
    const QTransform shift = QTransform::fromTranslate(offset.x(), offset.y());
    for (GuandanTabletSeatItem *seat : _seats)
        seat->setTransform(shift);
    _pot->setTransform(shift);
    for (GuandanCardItem *card : std::as_const(_trick))
        card->setTransform(shift);
}

// Expects the scene rectangle, the pot and the trick's card items to be up to date, which is why
// layoutStage() calls it last. w is the card width and area the trick area in scene coordinates.
void GuandanTabletStage::layoutEffects(qreal w, const QRectF &area)
{
    namespace fx = guandan_effects;
    const QSizeF stage = _scene->sceneRect().size();
    // A cue brings its own cards; without one the last trick of the snapshot stands in.
    const QList<GuandanCard> cards = _visualCue ? _visualCue->cards : _snapshot.lastTrickCards;
    const fx::TrickLandingVisual visual = _visualCue
                                              ? fx::TrickLandingVisual::fromCue(*_visualCue)
                                              : fx::TrickLandingVisual::fromSnapshot(_snapshot);

    // A fresh play animates over the stage (a strike) or in the trick area;
    // the static trick cards stand aside while it shows.
    if (_visualCue && !cards.isEmpty()) {
        GuandanTrickLandingItem::Setup setup{
            visual, cards, w, area.width(), _visualCue->eventId, std::nullopt, true};
        // The burst needs more room than one row of cards.
        const qreal height = std::max(area.height(), 3.15 * w);
        QRectF box(area.left(), area.center().y() - height / 2, area.width(), height);
        // A table-wide effect gives up the box around the trick area and takes its place from the
        // stage size and the seats in the snapshot.
        if (visual.isTableWide()) {
            const fx::TrickPlacement placed =
                fx::tableWideTrickPlacement(_snapshot, visual, cards, w, _visualCue, stage, false);
            box = placed.box;
            setup.missileStart = placed.missileStart;
        }
        _landing->setPos(box.topLeft());
        _landing->setSize(box.size());
        _landing->setEffect(setup);
        _landing->show();
    } else {
        _landing->hide();
    }
    // Reads the visibility set just above, so this loop has to follow it. Running it on every
    // layout also covers card items added since the last one.
    for (GuandanCardItem *card : std::as_const(_trick))
        card->setVisible(!_landing->isVisible());

    // Without a cue the visual comes from the snapshot and the event id is empty; the last
    // argument tells the shake which of the two it is. A visual that does not shake, or an empty
    // trick, clears it.
    const bool shakes = visual.usesTableShake() && !cards.isEmpty();
    _shake->set(shakes ? std::optional(visual) : std::nullopt,
                _visualCue ? _visualCue->eventId : QString(), w, bool(_visualCue));

    if (_interactionCue) {
        _interaction->setSize(stage);
        _interaction->setFlight(_snapshot, *_interactionCue, table::clampTo(w, 52, 72), false);
        _interaction->show();
    } else {
        _interaction->hide();
    }

    _placements->apply(_snapshot, QRectF(QPointF(), stage));
}

GuandanTabletStage::~GuandanTabletStage() = default;

QList<GuandanPlacementBadgeItem *> GuandanTabletStage::placementBadges() const
{
    return _placements->badges();
}

void GuandanTabletStage::apply(const GuandanGameSnapshot &snapshot)
{
    _snapshot = snapshot;
    layoutStage();
}

// The base class goes first so that the view has settled its own viewport before the scene is laid
// out.
void GuandanTabletStage::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    layoutStage();
}

void GuandanTabletStage::layoutStage()
{
    // The table is laid out for a tablet held sideways. A smaller or upright
    // stage shows the same table scaled down to fit, rather than pushing the
    // seats and the pot over each other. Measured on the view's own box:
    // the view never scrolls, so its viewport is that box.
    const QSizeF shown = contentsRect().size();
    // The design size is the shown size, raised to the minimum where it falls short, so the scale
    // is at most 1. A stage with half the minimum width and enough height is laid out at the full
    // minimum width and drawn at 0.5. Everything below is in these design units, not in screen
    // pixels.
    const QSizeF design(std::max(shown.width(), table::tabletStageMinimum.width()),
                        std::max(shown.height(), table::tabletStageMinimum.height()));
    const qreal scale = std::min(shown.width() / design.width(), shown.height() / design.height());
    setTransform(QTransform::fromScale(scale, scale));
    const qreal W = design.width();
    const qreal H = design.height();
    _scene->setSceneRect(0, 0, W, H);
    // Card and panel widths follow the stage width within fixed bounds. W = 1000 gives cards of 72
    // (76.9 before the bound), side panels of 216, a north panel of 300 and a south panel of 310.
    const qreal w = table::clampTo(W / 13, 52, 72);
    // The seat item paints its frame to this same height; the two must change together.
    const qreal panelHeight = 112;
    const qreal north = table::clampTo(0.3 * W, 280, 390);
    const qreal side = table::clampTo(0.2 * W, 216, 272);
    const qreal south = table::clampTo(0.31 * W, 290, 410);
    // Fills and places one seat; the point is the panel's upper left corner in the scene.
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
    // For W = 1000 this is 1000 - 432 - 40 = 528, which leaves 20 free on each side.
    const qreal potWidth = table::clampTo(W - 2 * side - 40, 390, 640);
    // Adds up the rows in the order GuandanPotItem::paint() draws them: top with the phase badge,
    // trick area with its 6 extra, gap, notice, gap, level badge, bottom margin. With cards of 72
    // the trick height is 104.4 and the pot 248.4 high. A row changed there must be changed here
    // too.
    const QSizeF potSize(potWidth, 44 + trickHeight + 6 + 6 + 40 + 6 + 28 + 14);
    _pot->setPot(_snapshot, potSize, trickHeight);
    _pot->setPos((W - potSize.width()) / 2, (H - potSize.height()) / 2);

    const QList<GuandanCard> &cards = _snapshot.lastTrickCards;
    // Brings the number of card items in line with the trick; the loop below relies on _trick
    // having an item for each card.
    syncCardItems(_scene, _trick, cards);
    const QRectF area = _pot->trickArea().translated(_pot->pos());
    // Cards stand 8 apart while they fit and overlap when they do not. In an area 528 wide with
    // cards of 72, five cards step by 80, while ten step by (528 - 24 - 72) / 9 = 48 and span 504,
    // keeping 12 free at each end. A single card or none takes step 0, which also avoids dividing
    // by zero.
    const qreal step =
        cards.size() > 1 ? std::min(w + 8, (area.width() - 24 - w) / (cards.size() - 1)) : 0;
    const qreal span = (cards.size() - 1) * step + w;
    for (int i = 0; i < cards.size(); ++i) {
        _trick.at(i)->setLook(QSizeF(w, table::cardAspect * w), devicePixelRatioF(), false);
        _trick.at(i)->setPos(area.center().x() - span / 2 + i * step, area.top() + 3);
        // Later cards lie over earlier ones, so the left edge of each stays visible when they
        // overlap.
        _trick.at(i)->setZValue(5 + i);
    }
    layoutEffects(w, area);
}

// Builds the bar, the stage and the counter without any game data; the texts and the choice of
// visible chips come with apply().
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
    _barRow = row;
    row->setContentsMargins(8, 6, 10, 6);
    row->setSpacing(8);
    auto *back = chrome::iconButton(IconKind::chevronLeft, u"返回"_s,
                                    u"guandan-table-back-button"_s, true, bar);
    // The handlers look at _actions at the time of the click, so setActions() can replace the
    // actions later without connecting anew, and an action left unset makes the button do nothing.
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (_actions.leave)
            _actions.leave();
    });
    row->addWidget(back);
    _scoreboard = new chrome::TeamLevelScoreboard(bar);
    row->addWidget(_scoreboard);
    // Cut with an ellipsis where the bar is short of room, never cut off.
    _title = new ElidedLabel(bar);
    _title->setFont(chrome::tableFont(18, QFont::Bold));
    _title->setStyleSheet(u"color: white"_s);
    _title->setMinimumWidth(40);
    // Ignored makes the layout disregard the title's wish for width: a long title cannot push the
    // chips out, and the stretch of 1 gives it whatever is left over.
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
    // Not part of the column layout: it floats over the stage, so apply() has to set its geometry
    // by hand.
    _counter = new chrome::PlayedCardCounter(true, this);
    _counter->hide();
}

GuandanTabletTable::~GuandanTabletTable() = default;

// Keeps width pixels free at the bar's right end, on top of the usual margin of 10. fitBarChips()
// reads the margins from the row, so this space counts against the chips as well.
void GuandanTabletTable::setTopRightCorner(int width)
{
    _barRow->setContentsMargins(8, 6, 10 + width, 6);
}

void GuandanTabletTable::setActions(GuandanSurfaceActions actions)
{
    _actions = std::move(actions);
    _effects->setVisible(bool(_actions.openEffectsDebug));
}

// Lists the texts from left to right as they stand in the bar, which is not the order in which the
// chips claim their room. isHidden() asks for a chip's own state, so the list does not depend on
// the window being on screen.
QStringList GuandanTabletTable::barChips() const
{
    QStringList texts;
    for (const chrome::Chip *chip : {_room, _host, _level, _phase}) {
        if (!chip->isHidden())
            texts.append(chip->text());
    }
    return texts;
}

// The order matters: the texts and the effects button come before fitBarChips(), which measures
// the chips by their current text and counts the buttons that are not hidden.
void GuandanTabletTable::apply(const GuandanGameSnapshot &snapshot)
{
    _snapshot = snapshot;
    _scoreboard->setLevels(snapshot.effectiveTeamLevels());
    _title->setFullText(snapshot.title);
    _room->setText(snapshot.roomId);
    // Trimmed, so a host name made only of spaces counts as no host and leaves the chip out.
    const QString host = snapshot.hostName.trimmed();
    _host->setText(u"房主 "_s + host);
    _level->setText(snapshot.levelLabel);
    _phase->setText(snapshot.phaseLabel);
    _effects->setVisible(bool(_actions.openEffectsDebug));
    // Listed by importance, first come first served: level and phase before the room code and the
    // host.
    fitBarChips({{_level, true},
                 {_phase, true},
                 {_room, table::shouldShowLandscapeRoomCode(snapshot)},
                 {_host, !host.isEmpty()}});
    _stage->apply(snapshot);
    _counter->setVisible(snapshot.allowCardCounting);
    if (snapshot.allowCardCounting) {
        // At most 420 wide and 28 away from each side: a table 400 wide allows 344, one 800 wide
        // the full 420. The rows must be set before the size hint is read.
        _counter->setRows(snapshot.playedRankCounts, std::clamp(width() - 56, 24, 420));
        const QSize hint = _counter->sizeHint();
        // Right-aligned, with its top 6 below the bar, which ends at 14 + 66 = 80.
        _counter->setGeometry(width() - 28 - hint.width(), 86, hint.width(), hint.height());
        _counter->raise();
    }
}

void GuandanTabletTable::setCues(const std::optional<GuandanVisualEffectCue> &visual,
                                 const std::optional<GuandanInteractionEffectCue> &interaction)
{
    _stage->setCues(visual, interaction);
}

// Adds up what cannot be left out, then goes through the wanted chips in order and shows each one
// that still fits. The visibility of the listed chips is decided here alone, so a chip that gave
// way comes back once there is room.
void GuandanTabletTable::fitBarChips(const QList<std::pair<QWidget *, bool>> &wanted)
{
    // The chips the bar has room for, the most telling first; the others
    // wait for a wider window. The bar's width is the table's own, whatever
    // the chips shown.
    const QWidget *bar = _barRow->parentWidget();
    const int spacing = _barRow->spacing();
    const QMargins margins = _barRow->contentsMargins();
    // What the row gives each: a fixed-size button takes its fixed size
    // whatever its hint, the title at least its minimum width.
    const auto taken = [](const QWidget *widget, int hint) {
        return std::max(hint, widget->minimumWidth());
    };
    // The title enters with its least width and without spacing: a row has one gap fewer than it
    // has widgets, and each of the others brings its own gap.
    int used = margins.left() + margins.right() + taken(_title, _title->minimumSizeHint().width());
    for (int i = 0; i < _barRow->count(); ++i) {
        QWidget *widget = _barRow->itemAt(i)->widget();
        // The chips are left out of this sum whether shown or not, so the result does not depend
        // on the previous fit. Row items that hold no widget and hidden buttons are passed over
        // too.
        const bool chip = std::any_of(wanted.begin(), wanted.end(),
                                      [widget](const auto &w) { return w.first == widget; });
        if (widget && widget != _title && !chip && !widget->isHidden())
            used += taken(widget, widget->sizeHint().width()) + spacing;
    }
    for (const auto &[chip, shown] : wanted) {
        const int needed = taken(chip, chip->sizeHint().width()) + spacing;
        // A chip that is too wide is skipped but does not end the search. With 100 free and gaps
        // of 8, chips of 60, 50 and 20 take 68, fail at 126, and then reach 96, so the first and
        // the third are shown.
        const bool fits = shown && used + needed <= bar->width();
        chip->setVisible(fits);
        if (fits)
            used += needed;
    }
}

void GuandanTabletTable::resizeEvent(QResizeEvent *event)
{
    // A phone-wide window keeps the room for the bar, not for the margins.
    const int side = width() < 520 ? 8 : 18;
    if (layout()->contentsMargins().left() != side) {
        layout()->setContentsMargins(side, 14, side, 16);
        // Lays the column out at once; otherwise the bar would still have its old width when
        // apply() fits the chips below.
        layout()->activate();
    }
    QWidget::resizeEvent(event);
    // Dropped here and painted again on demand in paintEvent(), so several resizes before a
    // repaint cost only one new picture.
    _felt = QPixmap();
    apply(_snapshot);
}

void GuandanTabletTable::paintEvent(QPaintEvent *)
{
    // Compared in widget units, not pixels: on a screen with ratio 2 the picture has twice as many
    // pixels per side as size() says.
    if (_felt.isNull() || _felt.deviceIndependentSize().toSize() != size())
        _felt = guandan_art::felt(size(), devicePixelRatioF());
    QPainter(this).drawPixmap(0, 0, _felt);
}

} // namespace vantrel
