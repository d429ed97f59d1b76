/*
 * Draws the table's animated effects as scene items, each driven by one progress value from 0 to
 * 1. An animation tick stores the progress and asks for a repaint, and paint() works the whole
 * picture out from that value, so showFrame() can stop the clock and show one chosen moment. An
 * item is given its effect and its size separately, and it replays only when the effect's identity
 * changes, not on a mere update. The table shake follows the same pattern but hands its offset to
 * a callback instead of painting. Costly pictures are cached, and reduced motion goes straight to
 * the end state.
 */
#include "presentation/games/guandan/guandan_effect_items.h"

#include "presentation/games/guandan/guandan_card_art.h"
#include "presentation/games/guandan/guandan_effect_painters.h"
#include "presentation/games/guandan/guandan_glow.h"
#include "presentation/games/guandan/guandan_table_rules.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace fx = guandan_effects;
using Kind = GuandanVisualEffectKind;

namespace guandan_effects {
namespace {
// One flag shared by the effects here. It is mostly read when an effect starts, so switching it on
// does not halt an animation that is already running.
bool reduced = false;
} // namespace

bool reducedMotion()
{
    return reduced;
}

void setReducedMotion(bool on)
{
    reduced = on;
}
} // namespace guandan_effects

namespace {

const QString rippleImage =
    u"assets/images/guandan/effects/turn_connection_ripple_premium_v1.webp"_s;
const QString landingTrailImage =
    u"assets/images/guandan/effects/bomb_straight_flush_trail_premium_v1.webp"_s;
const QString missileTrailImage =
    u"assets/images/guandan/effects/bomb_missile_trail_premium_v1.webp"_s;
const QString coreImage = u"assets/images/guandan/effects/bomb_explosion_core_premium_v1.webp"_s;
const QString crackImage = u"assets/images/guandan/effects/bomb_table_crack_premium_v1.webp"_s;
const QString debrisImage = u"assets/images/guandan/effects/bomb_impact_debris_premium_v1.webp"_s;

// Replaces the colour's own alpha rather than multiplying it. The clamp lets callers pass fading
// terms that run past 0 or 1.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(fx::clamp01(alpha));
    return color;
}

void drawCard(QPainter &p, const GuandanCard &card, const QRectF &rect, qreal dpr)
{
    const QPixmap art = guandan_art::card(card, rect.size(), dpr, false);
    const qreal m = guandan_art::shadowMargin;
    // The pixmap holds the card plus its margin, so the target grows by the same margin and the
    // card itself lands exactly on rect. With a margin of 7, a card of 50 by 70 is drawn into 64
    // by 84. The source rectangle counts the pixmap's real pixels, whatever its device pixel
    // ratio.
    p.drawPixmap(rect.adjusted(-m, -m, m, m), art, QRectF(QPointF(), art.size()));
}

// The straight flush's title (a gold halo, a dark outline and a gradient
// fill) painted once per size: shaping and stroking its three characters
// cost more than the rest of a frame.
QPixmap flightTitle(int pixelSize, qreal unit, qreal dpr)
{
    static QHash<QString, QPixmap> pictures;
    // The unit is rounded, so card widths of 50.2 and 50.4 share one picture and a slow resize
    // does not add one for each fraction. The device pixel ratio belongs to the key because it
    // decides how many pixels are painted.
    const QString key = u"%1|%2|%3"_s.arg(pixelSize).arg(qRound(unit)).arg(dpr);
    if (const auto found = pictures.constFind(key); found != pictures.constEnd())
        return *found;
    QFont font(u"Noto Serif CJK SC"_s);
    font.setFamilies({u"Songti SC"_s, u"STKaiti"_s, u"Kaiti SC"_s, u"KaiTi"_s,
                      u"Noto Serif CJK SC"_s, u"serif"_s});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Black);
    const QString word = u"同花顺"_s;
    const QFontMetricsF metrics(font);
    QPainterPath text;
    text.addText(-metrics.horizontalAdvance(word) / 2, metrics.ascent() / 2 - 2, font, word);
    // The halo pen is three times as wide as the dark outline. A stroke reaches half its width
    // beyond the path, so widening the bounds by the full halo leaves room to spare.
    const qreal halo = 0.055 * unit * 3;
    const QRectF bounds = text.boundingRect().adjusted(-halo, -halo, halo, halo);
    // Centred on the origin, like the path, so the caller centres the picture.
    const QSizeF size(2 * std::max(std::abs(bounds.left()), std::abs(bounds.right())),
                      2 * std::max(std::abs(bounds.top()), std::abs(bounds.bottom())));
    QPixmap picture((size * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size.width() / 2, size.height() / 2);
    // Painted from the widest layer to the narrowest: the outline covers the inner part of the
    // halo, and the fill then covers the inner half of the outline. Another order would bury the
    // letters under the strokes.
    p.setPen(QPen(withAlpha(QColor::fromRgba(0xFFF1C453), 0.35), halo, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPath(text);
    p.setPen(QPen(withAlpha(QColor::fromRgba(0xFF173326), 0.9), 0.055 * unit, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(text);
    QLinearGradient fill(0, -metrics.ascent() / 2, 0, metrics.ascent() / 2);
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(0.28, QColor::fromRgba(0xFFFFE59C));
    fill.setColorAt(0.66, QColor::fromRgba(0xFFF1C453));
    fill.setColorAt(1, QColor::fromRgba(0xFFB97824));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(text);
    p.end();
    pictures.insert(key, picture);
    return picture;
}

// The ghost behind a flying card, its white body or its green outline, drawn
// once per size and then only faded.
QPixmap ghostCard(QSizeF size, bool outline, qreal dpr)
{
    static QHash<QString, QPixmap> pictures;
    const QString key =
        u"%1x%2|%3|%4"_s.arg(qRound(size.width())).arg(qRound(size.height())).arg(outline).arg(dpr);
    if (const auto found = pictures.constFind(key); found != pictures.constEnd())
        return *found;
    // Four units of room on each side. The outline pen is 6 wide and reaches 3 beyond the body, so
    // it is not cut off at the pixmap's edge.
    const QSizeF full = size + QSizeF(8, 8);
    QPixmap picture((full * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(QPointF(4, 4), size);
    if (outline) {
        p.setPen(QPen(QColor::fromRgba(0xFF2CB67D), 6));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
    }
    p.drawRoundedRect(body, 8, 8);
    p.end();
    pictures.insert(key, picture);
    return picture;
}

qreal deviceRatio(const QPainter &p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// Starts the animation over from 0 even when it is still running; start() alone has no effect on a
// running animation, hence the stop() first. The floor of 1 keeps a zero or negative duration out.
void runOnce(QVariantAnimation &animation, int duration)
{
    animation.stop();
    animation.setDuration(std::max(duration, 1));
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.start();
}

} // namespace

// --- landing ---------------------------------------------------------------------------

GuandanTrickLandingItem::GuandanTrickLandingItem(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    // The item lies over the table, so it takes no mouse buttons and presses go on to the items
    // beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toReal();
        update();
    });
}

// Identifies a landing by its effect key, kind and cards. setEffect() compares it to tell a new
// landing from an update of the present one, and the painters derive their random seeds from it.
QString GuandanTrickLandingItem::signature() const
{
    return fx::landingSignature(_setup.effectKey, _setup.visual.kind, _setup.cards);
}

void GuandanTrickLandingItem::setEffect(const Setup &setup)
{
    // The old signature, the old animate flag and the empty object name must be read before the
    // lines below overwrite them. The name serves as the mark of a first call, so that an effect
    // whose signature equals the initial one still starts.
    const QString before = signature();
    const bool wasAnimating = _setup.animate;
    const bool first = objectName().isEmpty();
    _setup = setup;
    setObjectName(u"guandan-trick-effect-"_s + fx::kindKey(setup.visual.kind));
    setToolTip(setup.visual.semanticsLabel);
    if (first || signature() != before) {
        start();
    } else if (wasAnimating && !setup.animate) {
        // Switching animation off in the middle of a landing jumps to its end. Switching it on
        // again does not replay the landing, as the signature is unchanged.
        showFrame(1);
    }
    update();
}

// Begins a landing at progress 0, or shows its last frame at once when the setup does not animate
// or motion is reduced.
void GuandanTrickLandingItem::start()
{
    if (_setup.animate && !fx::reducedMotion()) {
        _progress = 0;
        runOnce(_animation, _setup.visual.duration());
    } else {
        showFrame(1);
    }
}

// Stops the animation first, as its next tick would overwrite the chosen progress.
void GuandanTrickLandingItem::showFrame(qreal t)
{
    _animation.stop();
    _progress = fx::clamp01(t);
    update();
}

bool GuandanTrickLandingItem::isRunning() const
{
    return _animation.state() == QAbstractAnimation::Running;
}

void GuandanTrickLandingItem::setSize(QSizeF size)
{
    if (size == _size)
        return;
    // Must come before _size changes, because the scene still needs the old bounding rectangle to
    // clear and re-index the item.
    prepareGeometryChange();
    _size = size;
}

QRectF GuandanTrickLandingItem::boundingRect() const
{
    // Nothing is clipped: strikes and flights reach far beyond the area.
    const qreal u = _setup.cardWidth;
    // Six card widths are added on each side: an area of 400 by 300 with cards 50 wide gives 1000
    // by 900, starting at -300, -300.
    return QRectF(QPointF(), _size).adjusted(-6 * u, -6 * u, 6 * u, 6 * u);
}

// Returns the picture scaled to a whole-pixel width, caching it under path and width. The tint is
// not part of the key, so a path has to be used with one tint throughout, as the crack picture is.
// A missing picture is cached as null too and is not looked up again at that width.
QPixmap GuandanTrickLandingItem::image(const QString &path, qreal width, std::optional<QColor> tint)
{
    const QString key = u"%1@%2"_s.arg(path).arg(qRound(width));
    auto found = _images.constFind(key);
    if (found != _images.constEnd())
        return *found;
    QPixmap source = guandan_art::asset(path);
    QPixmap fitted;
    if (!source.isNull() && width >= 1) {
        fitted = source.scaledToWidth(qRound(width), Qt::SmoothTransformation);
        if (tint) {
            // Multiplied with the felt's colour, kept inside the picture's own alpha.
            QPainter p(&fitted);
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillRect(fitted.rect(), *tint);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawPixmap(0, 0, source.scaledToWidth(qRound(width), Qt::SmoothTransformation));
        }
    }
    _images.insert(key, fitted);
    return fitted;
}

// Draws one picture centred on the middle of the area, moved, turned, scaled and faded by its
// layer state. Nothing is drawn when the layer is invisible or the picture is missing.
void GuandanTrickLandingItem::drawImage(QPainter &p, const QString &path, qreal width,
                                        const fx::LayerState &state, std::optional<QColor> tint)
{
    if (!state.visible || state.opacity <= 0 || path.isEmpty())
        return;
    const QPixmap art = image(path, width, tint);
    if (art.isNull())
        return;
    p.save();
    // Moving comes before turning and scaling, so the offset is measured along the table's axes
    // and in unscaled units.
    p.translate(QPointF(_size.width() / 2, _size.height() / 2) + state.offset);
    p.rotate(qRadiansToDegrees(state.turn));
    p.scale(state.scale, state.scale);
    p.setOpacity(p.opacity() * state.opacity);
    p.drawPixmap(QPointF(-art.width() / 2.0, -art.height() / 2.0), art);
    p.restore();
}

// Draws the flattened shock ring, a soft glow under a thin line, both fading out in a straight
// line as progress nears 1. The oval is 0.62 as high as it is wide: a width of 100 gives a height
// of 62.
void GuandanTrickLandingItem::drawRing(QPainter &p, qreal progress)
{
    const fx::LayerState ring = fx::impactRingState(progress);
    if (!ring.visible)
        return;
    const qreal d = _setup.cardWidth * _setup.visual.impactRingScale();
    const QColor color =
        QColor::fromRgba(_setup.visual.kind == Kind::jokerBomb ? 0xFFF1C453 : 0xFFF2665C);
    const qreal fade = 1 - fx::clamp01(progress);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(_size.width() / 2, _size.height() / 2);
    p.scale(ring.scale, ring.scale);
    const QRectF oval(-d / 2, -0.31 * d, d, 0.62 * d);
    // The glow was blurred once; each frame only scales and fades it.
    const QPixmap glow = guandan_glow::ovalGlow(oval.size(), color, 24, 8, deviceRatio(p));
    const QSizeF glowSize = glow.deviceIndependentSize();
    const qreal opacity = p.opacity();
    p.setOpacity(opacity * 0.22 * fade);
    p.drawPixmap(QRectF(QPointF(-glowSize.width() / 2, -glowSize.height() / 2), glowSize), glow,
                 QRectF(glow.rect()));
    // The reduced opacity was for the glow alone; the line carries its fade in its own colour.
    p.setOpacity(opacity);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(color, 0.42 * fade), 2.5));
    p.drawEllipse(oval);
    p.restore();
}

void GuandanTrickLandingItem::drawRibbon(QPainter &p, qreal progress)
{
    const fx::LayerState state = fx::ribbonState(progress);
    if (!state.visible)
        return;
    QFont font = p.font();
    // The text grows with the card between 13 and 18 pixels: cards 60 wide give 15.6, cut to 15.
    font.setPixelSize(int(guandan_table::clampTo(0.26 * _setup.cardWidth, 13, 18)));
    font.setWeight(QFont::Black);
    const QFontMetricsF metrics(font);
    qreal textWidth = metrics.horizontalAdvance(_setup.visual.title);
    // The limit covers the whole ribbon, so the 24 units of side padding come off before the text
    // is measured against it.
    if (_setup.ribbonMaxWidth)
        textWidth = std::min(textWidth, *_setup.ribbonMaxWidth - 24);
    // The extra unit keeps rounding from eliding a title that fits exactly. A limit narrower than
    // the padding would make the width negative, so it is held at 0.
    const QString text =
        metrics.elidedText(_setup.visual.title, Qt::ElideRight, std::max<qreal>(textWidth, 0) + 1);
    const QRectF box((_size.width() - textWidth - 24) / 2, 2 + state.offset.y(), textWidth + 24,
                     metrics.height() + 10);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(p.opacity() * state.opacity);
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.setBrush(QColor(0, 0, 0, 97));
    p.drawRoundedRect(box, 8, 8);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// Draws the cards lying in a row. As g goes from 0 to 1 they drop the last 14 units, grow from 95%
// to full size and fade in; the opacity is clamped, whereas the drop and the scale take g as it
// comes.
void GuandanTrickLandingItem::drawCardRow(QPainter &p, qreal g)
{
    const int n = int(_setup.cards.size());
    if (n == 0 || g <= 0)
        return;
    const qreal w = _setup.cardWidth;
    const qreal h = guandan_table::cardAspect * w;
    const qreal rowWidth = n * (w + 8);
    const qreal dpr = deviceRatio(p);
    p.save();
    p.translate(_size.width() / 2, _size.height() / 2 - 14 * (1 - g));
    const qreal scale = 0.95 + 0.05 * g;
    p.scale(scale, scale);
    p.setOpacity(p.opacity() * fx::clamp01(g));
    for (int i = 0; i < n; ++i) {
        p.save();
        // Each card is centred in a slot 8 units wider than itself. With five cards 50 wide the
        // row is 290, so the centres lie at -116, -58, 0, 58 and 116, and each card turns about
        // its own centre.
        p.translate(-rowWidth / 2 + i * (w + 8) + 4 + w / 2, 0);
        p.rotate(qRadiansToDegrees(fx::landedCardTurn(i, n, g)));
        drawCard(p, _setup.cards[i], QRectF(-w / 2, -h / 2, w, h), dpr);
        p.restore();
    }
    p.restore();
}

// Draws the straight flush in flight from back to front: glow, particles, title, then the cards,
// with later cards over earlier ones.
void GuandanTrickLandingItem::drawFlight(QPainter &p, qreal t)
{
    const qreal u = _setup.cardWidth;
    const int n = int(_setup.cards.size());
    const QString signature = this->signature();
    // Derived from the signature rather than drawn at random, so repaints of the same landing use
    // the same seed and the particles do not jump between frames.
    const quint32 seed = fx::stableSeed(u"flying-cards|"_s + signature);
    fx::StraightFlushLandingGlowPainter{t, u, n, seed}.paint(p, _size);
    fx::StraightFlushFlightParticlePainter{t, u, n, _size, seed}.paint(p, _size);

    const fx::TitleState title = fx::straightFlushTitleState(t, u, _size);
    if (title.opacity > 0) {
        const QPixmap art =
            flightTitle(int(guandan_table::clampTo(0.46 * u, 24, 38)), u, deviceRatio(p));
        const QSizeF size = art.deviceIndependentSize();
        p.save();
        p.translate(title.box.center());
        p.scale(title.scale, title.scale);
        p.setOpacity(p.opacity() * title.opacity);
        p.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), art,
                     QRectF(art.rect()));
        p.restore();
    }

    const qreal h = guandan_table::cardAspect * u;
    const qreal dpr = deviceRatio(p);
    // The middle index of the row, 2 for five cards and 1.5 for four; the ghost's distance grows
    // with a card's distance from it.
    const qreal c = (n - 1) / 2.0;
    for (int i = 0; i < n; ++i) {
        const fx::FlyingCardState card = fx::flyingCardState(i, n, t, u, _size);
        if (card.opacity <= 0)
            continue;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(QPointF(_size.width() / 2, _size.height() / 2) + card.centre);
        p.rotate(qRadiansToDegrees(card.turn));
        p.scale(card.scale, card.scale);
        p.setOpacity(p.opacity() * card.opacity);
        if (card.trailOpacity > 0) {
            // The ghost behind the card, fading as it flies.
            p.save();
            // The painter is already turned with the card, so the ghost trails in the card's own
            // direction. The first of five cards has its ghost 0.24 + 0.018 * 2 = 0.276 card
            // widths to the left.
            p.translate(-(0.24 + 0.018 * std::abs(i - c)) * u, 0.06 * u);
            p.rotate(qRadiansToDegrees(-0.08));
            const qreal fade = 1 - card.progress;
            const qreal opacity = p.opacity();
            // The opacity is set afresh from the saved value each time, so the outline's fade does
            // not multiply with that of the white body.
            const auto draw = [&](const QPixmap &art, qreal alpha) {
                const QSizeF size = art.deviceIndependentSize();
                p.setOpacity(opacity * alpha);
                p.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), art,
                             QRectF(art.rect()));
            };
            draw(ghostCard(QSizeF(u, h), false, dpr), card.trailOpacity);
            draw(ghostCard(QSizeF(u, h), true, dpr), 0.22 * fade);
            p.restore();
        }
        drawCard(p, _setup.cards[i], QRectF(-u / 2, -h / 2, u, h), dpr);
        p.restore();
    }
}

// Asks landingFrame() which layers are live at this progress and draws those that have a value.
// The order of the blocks is the stacking order: table marks and explosion first, then ring,
// ribbon and cards, and the foreground sparks last so that they pass in front of the cards.
void GuandanTrickLandingItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (_size.isEmpty())
        return;
    QPainter &p = *painter;
    const fx::TrickLandingVisual &visual = _setup.visual;
    const qreal u = _setup.cardWidth;
    const qreal t = _progress;
    const fx::LandingFrame f = fx::landingFrame(visual, t, u);
    const QString signature = this->signature();
    const Kind kind = visual.kind;
    const int count = int(_setup.cards.size());
    p.save();
    // Moves all layers together, so the shake does not shift them against each other.
    p.translate(f.shake);

    if (f.particles)
        fx::TrickParticlePainter{*f.particles, fx::stableSeed(signature), visual.particleCount(),
                                 visual.particleColors(), kind}
            .paint(p, _size);
    if (f.bombFlash)
        fx::BombFlashPainter{*f.bombFlash, kind}.paint(p, _size);
    if (f.crack)
        drawImage(p, crackImage, 5.5 * u, fx::tableCrackState(*f.crack),
                  withAlpha(QColor::fromRgba(0xFF1C6A52), 0.82));
    if (f.explosionCore) {
        const QString burst = fx::burstImageFor(kind);
        // Kinds without a burst picture of their own fall back to the common core picture, at the
        // width the visual gives.
        drawImage(p, burst.isEmpty() ? coreImage : burst, visual.burstAssetWidthScale() * u,
                  fx::explosionCoreState(*f.explosionCore));
    }
    if (f.debris)
        drawImage(p, debrisImage, 5.7 * u, fx::debrisState(*f.debris));
    if (f.missileTrail)
        drawImage(p, missileTrailImage, 2.3 * u, fx::missileTrailState(*f.missileTrail, u));
    if (f.missileBody) {
        // The kind supplies the picture, the width and a default starting point; a missileStart in
        // the setup takes the place of that starting point.
        const fx::MissileBody body = fx::missileBodyFor(kind);
        drawImage(p, body.image, body.width * u,
                  fx::missileBodyState(*f.missileBody, u, body,
                                       _setup.missileStart.value_or(body.start)));
    }
    // A landing shown beside a seat goes without the ripple, and without the landing trail further
    // down.
    if (f.ripple && !_setup.besideSeat) {
        fx::LayerState ripple;
        ripple.visible = true;
        ripple.opacity = 0.34 + 0.24 * *f.ripple;
        ripple.scale = 0.94 + 0.1 * *f.ripple;
        drawImage(p, rippleImage, visual.rippleWidthScale() * u, ripple);
    }
    if (f.ring)
        drawRing(p, *f.ring);
    // The prefix gives the core a seed of its own, so its pattern does not repeat that of the
    // particles while staying steady between repaints. The foreground sparks do the same.
    if (f.bombCore)
        fx::BombCorePainter{*f.bombCore, fx::stableSeed(u"core|"_s + signature), kind, count}.paint(
            p, _size);
    if (f.burst)
        drawImage(p, fx::burstImageFor(kind), visual.burstAssetWidthScale() * u,
                  fx::burstAssetState(*f.burst));
    if (f.landingTrail && !_setup.besideSeat) {
        fx::LayerState trail;
        trail.visible = true;
        trail.opacity = 0.18;
        // The trail slides in from the left: 42 units away at the start, 21 halfway and in place
        // at 1.
        trail.offset = {-42 * (1 - *f.landingTrail), 0};
        drawImage(p, landingTrailImage, 5 * u, trail);
    }
    if (f.ribbon)
        drawRibbon(p, *f.ribbon);
    if (f.flyingCards)
        drawFlight(p, fx::reducedMotion() ? 1 : *f.flyingCards);
    if (f.cardRow)
        drawCardRow(p, *f.cardRow);
    if (f.sparks)
        fx::BombForegroundSparkPainter{*f.sparks, fx::stableSeed(u"front|"_s + signature), kind,
                                       count}
            .paint(p, _size);
    p.restore();
}

// --- tribute and return ----------------------------------------------------------------

GuandanInteractionFlightItem::GuandanInteractionFlightItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toReal();
        update();
    });
}

// Takes the latest snapshot, cue and layout on each call but restarts only for a new event id. A
// repeated call for the same event therefore re-aims the flight without sending it back to the
// start.
void GuandanInteractionFlightItem::setFlight(const GuandanGameSnapshot &snapshot,
                                             const GuandanInteractionEffectCue &cue,
                                             qreal cardWidth, bool useRelativePlayerPositions)
{
    // Has to be decided before _cue is replaced below, or the ids would always match.
    const bool restart = !_cue || _cue->eventId != cue.eventId;
    _snapshot = snapshot;
    _cue = cue;
    _cardWidth = cardWidth;
    _relative = useRelativePlayerPositions;
    setObjectName(u"guandan-table-interaction-"_s + fx::interactionWord(cue.kind));
    setToolTip(fx::interactionLabel(cue.kind));
    if (restart) {
        if (fx::reducedMotion())
            showFrame(1);
        else
            runOnce(_animation, fx::interactionFlightDuration);
    }
    update();
}

void GuandanInteractionFlightItem::showFrame(qreal t)
{
    _animation.stop();
    _progress = fx::clamp01(t);
    update();
}

void GuandanInteractionFlightItem::setSize(QSizeF size)
{
    if (size == _size)
        return;
    prepareGeometryChange();
    _size = size;
}

QRectF GuandanInteractionFlightItem::boundingRect() const
{
    return QRectF(QPointF(), _size);
}

void GuandanInteractionFlightItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *,
                                         QWidget *)
{
    if (!_cue || _size.isEmpty())
        return;
    QPainter &p = *painter;
    const fx::InteractionFrame f =
        fx::interactionFrame(_snapshot, *_cue, _progress, _cardWidth, _size, _relative);
    const QColor color = fx::interactionColor(_cue->kind);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // At 0 the drawn part of the path has no length, so the trail is left out.
    if (f.eased > 0) {
        // The path's drawn part, added onto the felt.
        QPainterPath curve(f.from);
        curve.quadTo(fx::interactionPathControl(f.from, f.to, _size), f.to);
        QPainterPath part;
        const int steps = 32;
        for (int i = 0; i <= steps; ++i) {
            // Samples the curve by its length up to the eased progress, which makes the line end
            // where the drawn part should. At an eased progress of 0.5, step 16 of 32 lies a
            // quarter of the way along the whole curve.
            const QPointF point = curve.pointAtPercent(f.eased * i / steps);
            i == 0 ? part.moveTo(point) : part.lineTo(point);
        }
        const qreal m = std::min(_size.width(), _size.height());
        const qreal fade = fx::clamp01(1 - 0.28 * f.eased);
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setBrush(Qt::NoBrush);
        // A narrow bright stroke and a wider faint one over it make the line glow. Both widths
        // follow the area's shorter side: in an area 500 high and wider than that they are 4 and
        // 9.5.
        p.setPen(QPen(withAlpha(color, 0.54 * fade), 0.008 * m, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(part);
        p.setPen(QPen(withAlpha(color, 0.12 * fade), 0.019 * m, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(part);
        // The badge and the card below must cover the felt, not be added to its light.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (f.opacity > 0) {
        QFont font = p.font();
        font.setPixelSize(13);
        font.setWeight(QFont::Black);
        const QString text = fx::interactionBadgeText(_cue->kind);
        const QFontMetricsF metrics(font);
        const QSizeF badge(metrics.horizontalAdvance(text) + 20, metrics.height() + 8);
        const qreal w = _cardWidth;
        const qreal h = guandan_table::cardAspect * w;
        // The centre of the badge, the gap of 6 and the card taken as one column, so both turn and
        // scale together. A badge 24 high over a card 70 high puts it 50 below the top.
        const QPointF pivot(f.topLeft.x() + w / 2, f.topLeft.y() + (badge.height() + 6 + h) / 2);
        p.translate(pivot);
        p.rotate(qRadiansToDegrees(f.turn));
        p.scale(f.scale, f.scale);
        // Moves the origin back, so the shapes below can keep using table coordinates.
        p.translate(-pivot);
        p.setOpacity(p.opacity() * f.opacity);
        const QRectF pill(f.topLeft.x() + (w - badge.width()) / 2, f.topLeft.y(), badge.width(),
                          badge.height());
        p.setPen(QPen(withAlpha(color, 0.32), 5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setPen(QPen(withAlpha(color, 0.9), 1.2));
        p.setBrush(withAlpha(QColor::fromRgba(0xFF14241F), 0.82));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, text);
        drawCard(p, _cue->card, QRectF(f.topLeft.x(), pill.bottom() + 6, w, h), deviceRatio(p));
    }
    p.restore();
}

// --- place badges ------------------------------------------------------------------------

GuandanPlacementBadgeItem::GuandanPlacementBadgeItem(const fx::PlacementFlight &flight,
                                                     QGraphicsItem *parent)
    : QGraphicsObject(parent), _flight(flight)
{
    setObjectName(flight.key);
    setToolTip(fx::placementBadgeLabel(flight.player));
    setAcceptedMouseButtons(Qt::NoButton);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toReal();
        update();
    });
    _delay.setSingleShot(true);
    // The wait depends on the place, which lets badges created together set off one after another.
    // Until the timer fires, progress stays at 0.
    _delay.setInterval(fx::placementFlightDelay(flight.player.place));
    connect(&_delay, &QTimer::timeout, this,
            [this] { runOnce(_animation, fx::placementFlightDuration); });
    if (fx::reducedMotion())
        _progress = 1;
    else
        _delay.start();
}

// The pending delay has to be stopped as well as the animation, or its timeout would start the
// flight after the frame was chosen.
void GuandanPlacementBadgeItem::showFrame(qreal t)
{
    _delay.stop();
    _animation.stop();
    _progress = fx::clamp01(t);
    update();
}

QRectF GuandanPlacementBadgeItem::boundingRect() const
{
    // The target may lie to the left of the start or above it, which would give a negative width
    // or height.
    const QRectF span = QRectF(_flight.start, _flight.target).normalized();
    // Extra room above for the arc of the flight: place 2 gives 8 * 2 + 76 = 92, and a player
    // without a place counts as 4 and gets 108.
    const qreal lift = 8.0 * _flight.player.place.value_or(4) + 76;
    return span.adjusted(-_flight.size, -lift - _flight.size, _flight.size, _flight.size);
}

void GuandanPlacementBadgeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *,
                                      QWidget *)
{
    const fx::BadgeFrame f =
        fx::placementBadgeFrame(_progress, _flight.start, _flight.target, _flight.player.place);
    if (f.opacity <= 0)
        return;
    const QPixmap art = guandan_art::asset(fx::placementBadgeFor(_flight.player.place).image);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(f.centre);
    painter->rotate(qRadiansToDegrees(f.turn));
    painter->scale(f.scale, f.scale);
    painter->setOpacity(painter->opacity() * f.opacity);
    const QRectF box(-_flight.size / 2, -_flight.size / 2, _flight.size, _flight.size);
    if (!art.isNull()) {
        // Keeps the picture's proportions inside the square box: 200 by 100 in a box of 60 becomes
        // 60 by 30, drawn about the centre.
        const QSizeF fitted = art.size().scaled(box.size().toSize(), Qt::KeepAspectRatio);
        painter->drawPixmap(
            QRectF(-fitted.width() / 2, -fitted.height() / 2, fitted.width(), fitted.height()), art,
            QRectF(QPointF(), art.size()));
    } else {
        // A plain gold disc marks the place when the badge picture cannot be loaded.
        painter->setBrush(QColor::fromRgba(0xFFF1C453));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(box);
    }
    painter->restore();
}

// --- table shake ---------------------------------------------------------------------------

GuandanTableShake::GuandanTableShake(std::function<void(QPointF)> move, QObject *parent)
    : QObject(parent), _move(std::move(move))
{
    connect(&_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { apply(v.toReal()); });
}

// Starts a shake when the effect key or kind changes and otherwise leaves a running one alone,
// though the new visual and strength apply from its next tick. A new signature that may not shake
// settles the table at once.
void GuandanTableShake::set(const std::optional<fx::TrickLandingVisual> &visual,
                            const QString &effectKey, qreal strength, bool active)
{
    const QString signature = effectKey + u'|' + (visual ? fx::kindKey(visual->kind) : u"none"_s);
    const bool wasActive = _active;
    _visual = visual;
    _strength = strength;
    _active = active;
    if (signature != _signature) {
        _signature = signature;
        if (_visual && _active && !fx::reducedMotion())
            runOnce(_animation, fx::tableShakeDuration(_visual));
        else
            apply(1);
    } else if (wasActive && !active) {
        // Becoming inactive ends the shake and puts the table back. Becoming active again does not
        // replay it, because the signature is still the same.
        apply(1);
    }
}

// Works out the offset for one moment and passes it to the callback, which therefore must not be
// empty.
void GuandanTableShake::apply(qreal t)
{
    if (t >= 1)
        _animation.stop();
    // At the end, or with no active visual, the offset is zero. Sending that zero matters: the
    // table would otherwise stay where the last tick had moved it.
    _offset =
        _visual && _active && t < 1 ? fx::tableShakeOffset(*_visual, t, _strength) : QPointF();
    _move(_offset);
}

} // namespace vantrel
