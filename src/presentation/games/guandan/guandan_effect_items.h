// The Guandan table's animated effects as scene items: a play landing (with
// its strike, burst or straight-flush flight), the tribute card in flight,
// the place badges flying to the avatars, and the table's shake. Each runs
// one animation with the durations and curves of its effect and draws the
// frame the pure timeline gives for its value.
#pragma once

#include "presentation/games/guandan/guandan_effect_timeline.h"

#include <QGraphicsObject>
#include <QHash>
#include <QPixmap>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>

namespace vantrel {

namespace guandan_effects {
// With reduced motion every effect shows its final picture at once and the
// table never shakes.
bool reducedMotion();
void setReducedMotion(bool reduced);
} // namespace guandan_effects

// One play on the table: the played cards and the animation of its kind.
class GuandanTrickLandingItem : public QGraphicsObject
{
    Q_OBJECT

public:
    struct Setup
    {
        guandan_effects::TrickLandingVisual visual;
        QList<GuandanCard> cards;
        qreal cardWidth = 60;
        std::optional<qreal> ribbonMaxWidth;
        // The event id of the cue that started the effect.
        QString effectKey;
        // Where the missile starts, in card widths from the landing point.
        std::optional<QPointF> missileStart;
        bool animate = false;
        // Beside a seat, the play is its cards and ribbon only: the landing's
        // ripple and trail would spread as rings across the plays and seats
        // around it.
        bool besideSeat = false;
    };

    explicit GuandanTrickLandingItem(QGraphicsItem *parent = nullptr);

    // Restarts only for another signature (key, kind, cards); a new size or
    // start alone never restarts a running effect.
    void setEffect(const Setup &setup);
    void setSize(QSizeF size);
    QSizeF size() const { return _size; }
    const Setup &setup() const { return _setup; }
    QString signature() const;
    qreal progress() const { return _progress; }
    bool isRunning() const;
    // Shows the frame at t without animating (previews, benchmarks).
    void showFrame(qreal t);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    void start();
    QPixmap image(const QString &path, qreal width, std::optional<QColor> tint = {});
    void drawImage(QPainter &p, const QString &path, qreal width,
                   const guandan_effects::LayerState &state, std::optional<QColor> tint = {});
    void drawCardRow(QPainter &p, qreal g);
    void drawFlight(QPainter &p, qreal t);
    void drawRibbon(QPainter &p, qreal progress);
    void drawRing(QPainter &p, qreal progress);

    Setup _setup;
    QSizeF _size;
    qreal _progress = 1;
    QVariantAnimation _animation;
    QHash<QString, QPixmap> _images;
};

// The tribute or returned card flying from the giver to the receiver.
class GuandanInteractionFlightItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit GuandanInteractionFlightItem(QGraphicsItem *parent = nullptr);
    // A cue for another event restarts the flight.
    void setFlight(const GuandanGameSnapshot &snapshot, const GuandanInteractionEffectCue &cue,
                   qreal cardWidth, bool useRelativePlayerPositions);
    void setSize(QSizeF size);
    qreal progress() const { return _progress; }
    void showFrame(qreal t);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    GuandanGameSnapshot _snapshot;
    std::optional<GuandanInteractionEffectCue> _cue;
    qreal _cardWidth = 52;
    bool _relative = false;
    QSizeF _size;
    qreal _progress = 0;
    QVariantAnimation _animation;
};

// One place badge flying from the centre to a finished player's avatar; it
// waits 130 ms per place before it leaves and never restarts.
class GuandanPlacementBadgeItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit GuandanPlacementBadgeItem(const guandan_effects::PlacementFlight &flight,
                                       QGraphicsItem *parent = nullptr);
    const guandan_effects::PlacementFlight &flight() const { return _flight; }
    qreal progress() const { return _progress; }
    bool isWaiting() const { return _delay.isActive(); }
    void showFrame(qreal t);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    guandan_effects::PlacementFlight _flight;
    qreal _progress = 0;
    QTimer _delay;
    QVariantAnimation _animation;
};

// The table's jolt under a heavy bomb: reports the offset for the table's
// seats and centre at every frame, at rest without a visual or a cue.
class GuandanTableShake : public QObject
{
    Q_OBJECT

public:
    explicit GuandanTableShake(std::function<void(QPointF)> move, QObject *parent = nullptr);
    void set(const std::optional<guandan_effects::TrickLandingVisual> &visual,
             const QString &effectKey, qreal strength, bool active);
    QPointF offset() const { return _offset; }
    bool isRunning() const { return _animation.state() == QAbstractAnimation::Running; }

private:
    void apply(qreal t);

    std::function<void(QPointF)> _move;
    std::optional<guandan_effects::TrickLandingVisual> _visual;
    QString _signature = QStringLiteral("|none");
    qreal _strength = 0;
    bool _active = false;
    QPointF _offset;
    QVariantAnimation _animation;
};

} // namespace vantrel
