/*
 * Draws the moving effects over a Guandan table: a fresh play landing, a card in flight between
 * seats, and the place badges. A snapshot, optional cues and an area enter
 * GuandanPlayerSurfaceEffects::apply, which shows or hides two long-lived items and passes the
 * badges on to GuandanPlacementFlightLayer. The view wraps the same effects in a scene of its own
 * and keeps the last input, so that a resize can run layout() again without new cues. The items
 * belong to the scene while the classes hold plain pointers, so the scene must live as long as
 * these objects are used.
 */
#include "presentation/games/guandan/guandan_surface_effects.h"

#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QEvent>
#include <QGraphicsScene>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace fx = guandan_effects;

GuandanPlacementFlightLayer::GuandanPlacementFlightLayer(QGraphicsScene *scene,
                                                         fx::PlacementFlightSurface surface)
    : _scene(scene), _surface(surface)
{
}

void GuandanPlacementFlightLayer::apply(const GuandanGameSnapshot &snapshot, const QRectF &area)
{
    // The wanted flights are worked out afresh on each call and matched to the badges by key, so a
    // badge whose key is still wanted stays the same object.
    const QList<fx::PlacementFlight> flights =
        fx::placementFlights(snapshot, _surface, area.size());
    const auto wanted = [&](const QString &key) {
        return std::any_of(flights.begin(), flights.end(),
                           [&](const fx::PlacementFlight &f) { return f.key == key; });
    };
    QList<GuandanPlacementBadgeItem *> kept;
    for (GuandanPlacementBadgeItem *badge : std::as_const(_badges)) {
        if (wanted(badge->flight().key)) {
            badge->setPos(area.topLeft());
            kept.append(badge);
        } else {
            // Deleting a graphics item also takes it out of its scene, so no removeItem is needed.
            // The pointer is left out of `kept`, and _badges holds no dangling entry afterwards.
            delete badge;
        }
    }
    _badges = kept;
    for (const fx::PlacementFlight &flight : flights) {
        // Looks at the list as it grows, so two flights with the same key would still give one
        // badge.
        const bool known = std::any_of(_badges.begin(), _badges.end(), [&](auto *badge) {
            return badge->flight().key == flight.key;
        });
        if (known)
            continue;
        auto *badge = new GuandanPlacementBadgeItem(flight);
        badge->setZValue(70);
        badge->setPos(area.topLeft());
        _scene->addItem(badge);
        _badges.append(badge);
    }
}

GuandanPlayerSurfaceEffects::GuandanPlayerSurfaceEffects(QGraphicsScene *scene,
                                                         fx::PlacementFlightSurface surface,
                                                         qreal z)
    : _landing(new GuandanTrickLandingItem), _interaction(new GuandanInteractionFlightItem),
      _badges(scene, surface)
{
    _landing->setZValue(z);
    _landing->hide();
    scene->addItem(_landing);
    // The flying card lies one step above the landing play. With the view's z of 50 they sit at 50
    // and 51, both under the badges at 70.
    _interaction->setZValue(z + 1);
    _interaction->hide();
    scene->addItem(_interaction);
}

qreal GuandanPlayerSurfaceEffects::effectUnit(QSizeF area)
{
    // The tighter side decides: 630 × 480 gives min(60, 100) = 60. A narrow 390 × 844 gives about
    // 37.1, which is raised to 38.
    return guandan_table::clampTo(std::min(area.width() / 10.5, area.height() / 4.8), 38, 74);
}

void GuandanPlayerSurfaceEffects::apply(
    const GuandanGameSnapshot &snapshot, const std::optional<GuandanVisualEffectCue> &visual,
    const std::optional<GuandanInteractionEffectCue> &interaction, const QRectF &area)
{
    const qreal unit = effectUnit(area.size());
    // A cue without cards counts as no cue and hides the landing item.
    if (visual && !visual->cards.isEmpty()) {
        const fx::TrickLandingVisual look = fx::TrickLandingVisual::fromCue(*visual);
        const fx::TrickPlacement placed = fx::tableWideTrickPlacement(
            snapshot, look, visual->cards, unit, visual, area.size(), true);
        GuandanTrickLandingItem::Setup setup{
            look, visual->cards, unit, std::nullopt, visual->eventId, placed.missileStart, true};
        // The placement is worked out from the area's size alone, so the area's corner is added to
        // reach scene coordinates.
        _landing->setPos(area.topLeft() + placed.box.topLeft());
        _landing->setSize(placed.box.size());
        _landing->setEffect(setup);
        _landing->show();
    } else {
        _landing->hide();
    }
    if (interaction) {
        _interaction->setPos(area.topLeft());
        _interaction->setSize(area.size());
        // The card in flight has a narrower range than the layer's unit: 38 becomes 42 and 74
        // becomes 62.
        _interaction->setFlight(snapshot, *interaction, guandan_table::clampTo(unit, 42, 62), true);
        _interaction->show();
    } else {
        _interaction->hide();
    }
    // Runs with or without cues, since the badges depend on the snapshot and not on a passing
    // event.
    _badges.apply(snapshot, area);
}

GuandanPlayerSurfaceEffectView::GuandanPlayerSurfaceEffectView(QWidget *covered)
    : QGraphicsView(covered), _scene(new QGraphicsScene(this))
{
    setObjectName(u"guandan-player-surface-effect-stage"_s);
    setScene(_scene);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(u"background: transparent"_s);
    // A filled viewport would hide the widget underneath.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scene rect as large as the view, this makes scene coordinates equal those of the
    // covered widget.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    _effects = std::make_unique<GuandanPlayerSurfaceEffects>(
        _scene, fx::PlacementFlightSurface::phonePreview, 50);
    // A child widget does not follow its parent's size by itself, so the parent's resize events
    // are watched.
    covered->installEventFilter(this);
    hide();
}

void GuandanPlayerSurfaceEffectView::apply(
    const GuandanGameSnapshot &snapshot, const std::optional<GuandanVisualEffectCue> &visual,
    const std::optional<GuandanInteractionEffectCue> &interaction)
{
    _snapshot = snapshot;
    _visual = visual;
    _interaction = interaction;
    layout();
}

bool GuandanPlayerSurfaceEffectView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layout();
    // The event is passed on, so the covered widget still gets its own resize.
    return QGraphicsView::eventFilter(watched, event);
}

void GuandanPlayerSurfaceEffectView::layout()
{
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    _scene->setSceneRect(QRectF(QPointF(), area.size()));
    _effects->apply(_snapshot, _visual, _interaction, QRectF(QPointF(), area.size()));
    // Shown only while something may move on it.
    const bool busy = _visual || _interaction || !_effects->placementBadges().isEmpty();
    setVisible(busy);
    // Raised on each busy layout, so siblings created or raised later do not cover the effects.
    if (busy)
        raise();
}

} // namespace vantrel
