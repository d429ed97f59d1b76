/*
 * Draws the light, sparks and drifting particles of a played trick, and the still artwork of joker
 * cards and suit signs, straight onto a QPainter. The effect painters run no animation: a paint
 * call draws the one frame its progress stands for and keeps nothing for the next. Random values
 * come from a generator seeded afresh for each particle or ray, so a particle follows one steady
 * course while progress moves on. The glow painters add light to the picture already there, so
 * what they light up has to be painted first. Every paint method wraps its drawing in a Scope,
 * which gives the painter back as it was.
 */
#include "presentation/games/guandan/guandan_effect_painters.h"

#include "presentation/games/guandan/guandan_effect_timeline.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace vantrel::guandan_effects {

namespace {

using Kind = GuandanVisualEffectKind;

// Replaces the colour's alpha with the clamped opacity and does not multiply the two, so a
// translucent input loses its own alpha.
QColor at(QColor color, qreal opacity)
{
    color.setAlphaF(clamp01(opacity));
    return color;
}

// Goes through fromRgba because the QColor constructor that takes a QRgb ignores the alpha byte.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// One side of zero or less is enough to count as empty.
bool isEmpty(QSizeF size)
{
    return size.width() <= 0 || size.height() <= 0;
}

// Maps the time after the delay back onto the full range 0 to 1, so late starters still end
// together at progress 1. With delay 0.14, progress 0.57 gives 0.43 / 0.86 = 0.5, and anything up
// to 0.14 gives 0. The delay must stay below 1, or the division breaks.
qreal localProgress(qreal progress, qreal delay)
{
    return clamp01((progress - delay) / (1 - delay));
}

// Round strokes added onto what lies below.
void additiveLine(QPainter &painter, QPointF from, QPointF to, const QColor &color, qreal width)
{
    // The adding itself comes from the composition mode the caller has set. This pen stays on the
    // painter afterwards, so a caller that goes on to fill shapes has to set NoPen again.
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(from, to);
}

// Saves the painter on construction and restores it on destruction, so early exits and later pen,
// brush, transform or mode changes cannot leak to the caller. It must be a named local, since a
// temporary would restore the painter before anything is drawn.
struct Scope
{
    explicit Scope(QPainter &p,
                   QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver)
        : painter(p)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(mode);
    }
    ~Scope() { painter.restore(); }
    QPainter &painter;
};

// Picks the value for the size of a bomb, so each painter can keep its scale or count table in a
// single call. Normal plays and straight flushes fall to the last value.
qreal bySize(Kind kind, qreal four, qreal five, qreal six, qreal joker, qreal other)
{
    switch (kind) {
    case Kind::bombFour:
        return four;
    case Kind::bombFive:
        return five;
    case Kind::bombSixPlus:
        return six;
    case Kind::jokerBomb:
        return joker;
    default:
        return other;
    }
}

QRadialGradient radial(QPointF centre, qreal radius, std::initializer_list<QGradientStop> stops)
{
    QRadialGradient g(centre, radius);
    for (const QGradientStop &stop : stops)
        g.setColorAt(stop.first, stop.second);
    return g;
}

} // namespace

// Scatters the particles of a play from a point just above the middle. Each kind has its own
// motion: a normal play sinks gently, a straight flush sweeps from left to right, and the bombs
// burst outwards and then fall.
void TrickParticlePainter::paint(QPainter &painter, QSizeF size) const
{
    if (progress <= 0 || isEmpty(size) || count <= 0 || colors.isEmpty())
        return;
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal s = std::min(w, h);
    const QPointF origin(w / 2, 0.48 * h);
    qreal base = 0.012;
    switch (kind) {
    case Kind::bombFour:
        base = 0.016;
        break;
    case Kind::bombFive:
        base = 0.018;
        break;
    case Kind::bombSixPlus:
        base = 0.02;
        break;
    case Kind::straightFlush:
        base = 0.015;
        break;
    case Kind::jokerBomb:
        base = 0.019;
        break;
    case Kind::normal:
        break;
    }
    Scope scope(painter);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // The seed depends only on the particle's index, so each frame draws the same values
        // again. The order of the next() calls below is part of the look: an added or moved call
        // changes every later value of that particle.
        SeededRandom random(quint64(seed) + 7919ull * i);
        const qreal local = localProgress(progress, 0.14 * random.next());
        // Particles that have not started or have finished are left out, so at progress 1 nothing
        // is drawn.
        if (local <= 0 || local >= 1)
            continue;
        QColor color = colors[i % colors.size()];
        // Fades in and out on half a sine wave and scales the colour's own alpha, so translucent
        // entries in the list stay translucent.
        color.setAlphaF(color.alphaF() * clamp01(std::sin(M_PI * local)));
        const qreal radius = base * s * (0.55 + 0.95 * random.next());
        const qreal eased = easeOutCubic(local);
        QPointF offset;
        if (kind == Kind::normal) {
            // The draws go into locals one at a time because C++ does not fix the order in which
            // two calls inside one expression run.
            const qreal a = random.next();
            const qreal b = random.next();
            offset = {(a - 0.5) * w * 0.56 * eased, h * (0.08 + 0.1 * b) * eased};
        } else if (kind == Kind::straightFlush) {
            const qreal a = random.next();
            const qreal span = w * (0.52 + 0.26 * random.next());
            // Travels from half a span left of the origin to half a span right of it, rising by up
            // to 0.08 of the height halfway through.
            offset = {-span / 2 + span * eased,
                      (a - 0.5) * h * 0.46 - 0.08 * h * std::sin(M_PI * local)};
        } else {
            const qreal angle = 2 * M_PI * random.next();
            const qreal d = 0.32 + 0.68 * random.next();
            const qreal lift = kind == Kind::jokerBomb ? 0.05 * h : 0;
            // The burst follows the eased time and so starts fast, while the fall grows with the
            // square of the plain time. At local 0.5 the fall is 0.045 of the height, at the end
            // 0.18.
            offset = {w * d * 0.48 * eased * std::cos(angle),
                      d * h * 0.36 * eased * std::sin(angle) + 0.18 * h * local * local - lift};
        }
        const QPointF p = origin + offset;
        painter.setBrush(color);
        if (kind == Kind::normal) {
            painter.drawEllipse(p, 0.62 * radius, 0.62 * radius);
        } else if (i % 2 == 1) {
            painter.drawEllipse(p, radius, radius);
        } else {
            // Even particles take one more draw for their spin; the turn grows with the eased time
            // to at most a quarter circle either way.
            const qreal turn = (random.next() - 0.5) * M_PI * eased;
            painter.save();
            painter.translate(p);
            painter.rotate(qRadiansToDegrees(turn));
            painter.drawRoundedRect(
                QRectF(-0.9 * radius, -0.45 * radius, 1.8 * radius, 0.9 * radius), 0.3 * radius,
                0.3 * radius);
            painter.restore();
        }
    }
}

// Paints a bomb's first flash: a white burst with a spreading ring inside a warmer glow that
// swells and sinks.
void BombFlashPainter::paint(QPainter &painter, QSizeF size) const
{
    if (progress <= 0 || isEmpty(size))
        return;
    const qreal s = std::min(size.width(), size.height());
    const QPointF c(size.width() / 2, size.height() / 2);
    // The burst is gone at progress 1 / 1.7, about 0.59, and the ring goes with it at a radius of
    // about 0.41 of the short side. The glow never drops below 0.28, so this painter does not fade
    // itself out at the end.
    const qreal burst = clamp01(1 - 1.7 * progress);
    const qreal glow = clamp01(0.28 + 0.72 * std::sin(M_PI * progress));
    // For larger bombs the circle reaches past the given size: with bombSixPlus the radius is 1.08
    // * 0.56, about 0.6 of the short side. The size is therefore a scale and not a clip.
    const qreal r = bySize(kind, 0.86, 0.96, 1.08, 1.14, 0.9) * s * 0.56;
    Scope scope(painter, QPainter::CompositionMode_Plus);
    painter.setPen(Qt::NoPen);
    painter.setBrush(radial(c, r,
                            {{0, at(Qt::white, 0.5 * burst + 0.2 * glow)},
                             {0.24, at(argb(0xFFFFD36A), 0.38 * glow)},
                             {0.56, at(argb(0xFFFF5A1F), 0.24 * glow)},
                             {1, Qt::transparent}}));
    painter.drawEllipse(c, r, r);
    if (burst > 0) {
        const qreal ring = s * (0.14 + 0.46 * progress);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(at(Qt::white, 0.48 * burst), 3.2));
        painter.drawEllipse(c, ring, ring);
    }
}

// Builds the fireball in three layers: a growing radial glow, a ring of rays, and soft blots of
// ember light. The white and yellow centre follows the pulse, while the outer reds follow the slow
// cooling from 1 to 0.55.
void BombCorePainter::paint(QPainter &painter, QSizeF size) const
{
    if (progress <= 0 || isEmpty(size))
        return;
    const qreal s = std::min(size.width(), size.height());
    const QPointF c(size.width() / 2, 0.47 * size.height());
    const qreal pulse = clamp01(std::sin(M_PI * progress));
    const qreal cool = clamp01(1 - 0.45 * progress);
    const qreal heat = clamp01(0.42 + 0.58 * pulse);
    const qreal r = bySize(kind, 0.82, 0.92, 1.04, 1.12, 0.82) * s * (0.42 + 0.18 * progress);
    Scope scope(painter, QPainter::CompositionMode_Plus);
    painter.setPen(Qt::NoPen);
    painter.setBrush(radial(c, r,
                            {{0, at(Qt::white, 0.38 * heat)},
                             {0.18, at(argb(0xFFFFE36E), 0.42 * heat)},
                             {0.42, at(argb(0xFFFF7A21), 0.34 * cool)},
                             {0.68, at(argb(0xFFFF2F18), 0.2 * cool)},
                             {1, Qt::transparent}}));
    painter.drawEllipse(c, r, r);

    const int rays = int(bySize(kind, 18, 24, 30, 34, 18));
    static const QRgb rayColors[] = {0xFFFFFFFF, 0xFFFFDF6A, 0xFFFF8A24, 0xFFFF4020};
    const qreal rayOpacity = (0.3 + 0.48 * pulse) * cool;
    for (int i = 0; i < rays; ++i) {
        // All five values are drawn in a fixed order before use, so a ray keeps its angle, length
        // and width in every frame and only the pulse and the cooling change it.
        SeededRandom random(quint64(seed) + 4211ull * i);
        const qreal a = random.next();
        const qreal b = random.next();
        const qreal cc = random.next();
        const qreal d = random.next();
        const qreal e = random.next();
        // The rays are spread evenly and then shifted by up to 0.11 radians either way, so they do
        // not look like the spokes of a wheel.
        const qreal angle = 2 * M_PI * i / rays + (a - 0.5) * 0.22;
        const QPointF dir(std::cos(angle), std::sin(angle));
        const qreal inner = (0.12 + 0.08 * cc) * s;
        const qreal outer = (0.42 + 0.24 * d) * s * (0.55 + 0.45 * b) * (0.62 + 0.38 * pulse);
        additiveLine(painter, c + dir * inner, c + dir * outer,
                     at(argb(rayColors[i % 4]), rayOpacity), (0.006 + 0.01 * e) * s);
    }

    // Screen brightens less the lighter the picture already is, so the overlapping blots do not
    // burn out to flat white as they could with Plus. The pen has to be cleared here because the
    // rays left theirs set.
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setPen(Qt::NoPen);
    static const QRgb emberColors[] = {0xFFFFBA4C, 0xFFFF6A25, 0xFFFFF0A8};
    for (int i = 0; i < cardCount + 10; ++i) {
        // The added 9000 gives the embers seeds apart from those of the rays. Their places do not
        // depend on progress: they stay still and only fade, from alpha 0.13 to about 0.07.
        SeededRandom random(quint64(seed) + 9000 + 3571ull * i);
        const qreal a = random.next();
        const qreal b = random.next();
        const qreal cc = random.next();
        const qreal distance = (0.1 + 0.24 * b) * s;
        const QPointF p = c + QPointF(std::cos(2 * M_PI * a), std::sin(2 * M_PI * a)) * distance;
        const qreal radius = (0.045 + 0.075 * cc) * s;
        painter.setBrush(at(argb(emberColors[i % 3]), 0.13 * cool));
        painter.drawEllipse(p, radius, radius);
    }
}

// Throws sparks out from the centre and draws upright streaks of light between them, one fewer
// than the cards but at least one.
void BombForegroundSparkPainter::paint(QPainter &painter, QSizeF size) const
{
    if (progress <= 0 || isEmpty(size))
        return;
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal s = std::min(w, h);
    const QPointF c(w / 2, h / 2);
    const int sparks = int(bySize(kind, 40, 54, 68, 76, 40));
    static const QRgb sparkColors[] = {0xFFFFFFFF, 0xFFFFD166, 0xFFFF7A1A, 0xFFFF2E1F};
    Scope scope(painter, QPainter::CompositionMode_Plus);
    for (int i = 0; i < sparks; ++i) {
        SeededRandom random(quint64(seed) + 1543ull * i);
        const qreal local = localProgress(progress, 0.14 * random.next());
        // Only sparks still waiting are skipped. A finished one stays at its end point with the
        // lowest fade, 0.18, which gives an alpha of about 0.16.
        if (local <= 0)
            continue;
        const qreal fade = clamp01(0.18 + 0.82 * (1 - local));
        const qreal angle = 2 * M_PI * random.next();
        const qreal b = random.next();
        const qreal cc = random.next();
        const qreal e = random.next();
        const QPointF dir(std::cos(angle), std::sin(angle));
        // The head is the inner end of the stroke and the tail the outer one. Both move out with
        // the eased time, and the stroke shortens as the spark fades.
        const qreal head = (0.14 + 0.68 * b) * s * easeOutCubic(local);
        const qreal tail = head + (0.05 + 0.09 * cc) * s * fade;
        additiveLine(painter, c + dir * head, c + dir * tail,
                     at(argb(sparkColors[i % 4]), 0.88 * fade), (0.008 + 0.01 * e) * s);
    }
    const int n = std::max(cardCount - 1, 1);
    const qreal o = std::clamp(0.32 + 0.5 * std::sin(M_PI * progress), 0.0, 0.88);
    for (int i = 0; i < n; ++i) {
        // Spaces the streaks 0.11 of the width apart around the middle. Five cards give four
        // streaks, at 0.335, 0.445, 0.555 and 0.665 of the width.
        const qreal x = (0.5 + (i - (n - 1) / 2.0) * 0.11) * w;
        additiveLine(painter, {x, 0.2 * h}, {x, 0.78 * h}, at(argb(0xFFFFE66D), o), 0.018 * s);
        // A thinner, shorter white stroke on top gives each yellow streak a hot core with coloured
        // ends.
        additiveLine(painter, {x, 0.2 * h + 0.04 * s}, {x, 0.78 * h - 0.04 * s},
                     at(Qt::white, 0.76 * o), 0.007 * s);
    }
}

// Draws a light trail and seven glints behind each card of a straight flush in flight, placing
// them with the same straightFlushCardOffset path the card position is taken from.
void StraightFlushFlightParticlePainter::paint(QPainter &painter, QSizeF size) const
{
    if (progress <= 0 || isEmpty(size) || cardCount <= 0)
        return;
    const qreal cw = cardWidth;
    const qreal m = (cardCount - 1) / 2.0;
    const QPointF centre(size.width() / 2, size.height() / 2);
    static const QRgb palette[] = {0xFFFFF4BF, 0xFFF1C453, 0xFF8EF7D0, 0xFF7DD3FC, 0xFFFFFFFF};
    Scope scope(painter, QPainter::CompositionMode_Plus);
    for (int i = 0; i < cardCount; ++i) {
        // Card i starts 0.07 * i late and flies for 0.72 of the progress. With five cards the last
        // starts at 0.28 and lands exactly at 1; a change to either number must keep that sum in
        // mind.
        const qreal f = clamp01((progress - 0.07 * i) / 0.72);
        if (f <= 0 || f >= 1)
            continue;
        const qreal g = easeOutCubic(f);
        const QPointF card = straightFlushCardOffset(i, areaSize, cw, m, g);
        // Looks back along the path by 0.16 of the eased flight for the far end of the trail, held
        // at the start point while the card has only just left.
        const QPointF behind = straightFlushCardOffset(i, areaSize, cw, m, clamp01(g - 0.16));
        const qreal strength = clamp01(0.86 * std::sin(M_PI * f));
        additiveLine(painter, centre + behind + QPointF(-0.16 * cw, 0.16 * cw),
                     centre + card + QPointF(-0.34 * cw, 0.22 * cw),
                     at(argb(palette[i % 5]), 0.36 * strength), (0.018 + 0.0012 * i) * cw);
        for (int j = 0; j < 7; ++j) {
            SeededRandom random(quint64(seed) + 4099ull * i + 811ull * j);
            const qreal back = random.next();
            const qreal phase = random.next();
            const qreal x = random.next();
            const qreal y = random.next();
            const qreal sz = random.next();
            // Each glint lags its card by up to 0.28 of the eased flight, which strings them out
            // along the path.
            const QPointF path =
                straightFlushCardOffset(i, areaSize, cw, m, clamp01(g - 0.28 * back));
            // Past half a turn the sine goes negative, and the clamp then keeps the glint dark
            // until the card has landed.
            const qreal twinkle = clamp01(std::sin((f + 0.35 * phase) * M_PI));
            const QPointF p =
                centre + path +
                QPointF(-(0.18 + 0.68 * x) * cw, ((y - 0.5) * 0.9 + (i - m) * 0.035) * cw);
            const qreal r = (0.018 + 0.018 * sz) * cw;
            // Needed for every glint, since the line drawn at the end of the previous one has set
            // a pen.
            painter.setPen(Qt::NoPen);
            painter.setBrush(at(argb(palette[(i + j) % 5]), 0.58 * strength * twinkle));
            painter.drawEllipse(p, r, r);
            additiveLine(painter, p + QPointF(-2.6 * r, 0.8 * r), p + QPointF(1.8 * r, -0.8 * r),
                         at(argb(palette[(i + j + 2) % 5]), 0.34 * strength * twinkle), 0.7 * r);
        }
    }
}

// Lights the area under a landed straight flush with a flat oval glow, then scatters small
// twinkling crosses over the cards.
void StraightFlushLandingGlowPainter::paint(QPainter &painter, QSizeF size) const
{
    if (progress <= 0 || isEmpty(size) || cardCount <= 0)
        return;
    // The glow runs from progress 0.48 to 0.9 and is brightest halfway, at 0.69.
    const qreal v = clamp01((progress - 0.48) / 0.42);
    if (v <= 0)
        return;
    const qreal c = cardWidth;
    const qreal w = size.width();
    const qreal h = size.height();
    const QPointF centre(w / 2, h / 2 + 0.58 * c);
    const qreal glow = clamp01(std::sin(M_PI * v));
    Scope scope(painter, QPainter::CompositionMode_Plus);
    // The gradient spans a box larger than the oval, stretched to its shape.
    const QSizeF box((1.8 + cardCount) * c, 1.08 * c);
    // The gradient is a circle of diameter 1 at the origin, so scaling by the box's width and
    // height fits it exactly to the box.
    QRadialGradient g(QPointF(0, 0), 0.5);
    g.setColorAt(0, at(Qt::white, 0.18 * glow));
    g.setColorAt(0.24, at(argb(0xFFF1C453), 0.18 * glow));
    g.setColorAt(0.56, at(argb(0xFF2CB67D), 0.1 * glow));
    g.setColorAt(1, Qt::transparent);
    QBrush brush(g);
    QTransform stretch;
    // Qt applies the last transform first, so the circle is scaled and then moved. With the two
    // calls swapped, the centre would be multiplied by the box size.
    stretch.translate(centre.x(), centre.y());
    stretch.scale(box.width(), box.height());
    brush.setTransform(stretch);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    // With five cards the oval is 6.35 by 0.72 card widths in a box of 6.8 by 1.08, so its edge
    // cuts the gradient at about 0.93 of the radius at the sides and 0.67 above and below.
    const qreal ow = (1.35 + cardCount) * c;
    const qreal oh = 0.72 * c;
    painter.drawEllipse(QRectF(centre.x() - ow / 2, centre.y() - oh / 2, ow, oh));

    static const QRgb twinkleColors[] = {0xFFFFFFFF, 0xFFF1C453, 0xFF7DD3FC, 0xFF2CB67D};
    for (int i = 0; i < 14; ++i) {
        SeededRandom random(quint64(seed) + 1747ull * i);
        const qreal t = localProgress(v, 0.26 * random.next());
        if (t <= 0 || t >= 1)
            continue;
        const qreal x = random.next();
        const qreal y = random.next();
        const qreal sz = random.next();
        const QPointF p(w / 2 + (x - 0.5) * c * (cardCount + 0.8), h / 2 + (y - 0.35) * c * 0.92);
        const qreal arm = (0.06 + 0.08 * sz) * c;
        // A cross appears at full strength and fades evenly. Its arms are two added strokes, so
        // the point where they meet shines brighter.
        const QColor color = at(argb(twinkleColors[i % 4]), (1 - t) * 0.58);
        additiveLine(painter, p - QPointF(arm, 0), p + QPointF(arm, 0), color, 0.018 * c);
        additiveLine(painter, p - QPointF(0, arm), p + QPointF(0, arm), color, 0.018 * c);
    }
}

// The values fill the struct by position, so their order must match the order in which its fields
// are declared.
JokerColors JokerColors::forJoker(bool big)
{
    if (big)
        return {argb(0xFF8A1E2B), argb(0xFF251B25), argb(0xFFD8A343),
                argb(0xFFC53A2F), argb(0xFFFFEADC), argb(0xFFFFD77A)};
    return {argb(0xFF0F5F56), argb(0xFF142C37), argb(0xFFC99128),
            argb(0xFF20A982), argb(0xFFEDF8EC), argb(0xFFE9C769)};
}

// Layers thin, mostly translucent ornament over a card: two frames, side bars, a slanting band,
// waves and two small squares. Measures are fractions of the size, so the design scales with the
// card.
void JokerCardFacePainter::paint(QPainter &painter, QSizeF size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    Scope scope(painter);
    const qreal a = std::max(0.045 * w, 1.0);
    // The lower limits keep lines visible on small cards: at width 60 the line is 0.72 wide, and
    // below about 58 it stays at 0.7.
    const qreal hairline = std::max(0.012 * w, 0.7);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(at(colors.highlight, 0.56), hairline));
    const QRectF frame(a, a, std::max(w - 2 * a, 0.0), std::max(h - 2 * a, 0.0));
    painter.drawRoundedRect(frame, 0.06 * w, 0.06 * w);
    const qreal d = std::max(0.035 * w, 1.0);
    painter.setPen(QPen(at(colors.primary, 0.18), hairline));
    painter.drawRoundedRect(frame.adjusted(d, d, -d, -d), 0.035 * w, 0.035 * w);

    painter.setPen(Qt::NoPen);
    painter.setBrush(at(colors.ink, 0.055));
    // The right bar mirrors the left one: 0.18 + 0.035 = 0.215, and 1 - 0.215 = 0.785.
    for (qreal x : {0.18 * w, 0.785 * w})
        painter.drawRoundedRect(QRectF(x, 0.2 * h, 0.035 * w, 0.6 * h), 0.035 * w, 0.035 * w);

    QLinearGradient band(0, 0, w, h);
    band.setColorAt(0, at(colors.accent, isBigJoker ? 0.1 : 0.08));
    band.setColorAt(0.5, at(colors.highlight, 0.11));
    band.setColorAt(1, at(colors.primary, 0.055));
    painter.setBrush(band);
    painter.drawPolygon(QPolygonF({{0.74 * w, 0}, {w, 0}, {0.26 * w, h}, {0, h}}));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(at(colors.highlight, 0.34), hairline));
    painter.drawLine(QPointF(0.86 * w, 0.08 * h), QPointF(0.18 * w, 0.92 * h));
    painter.setPen(QPen(at(colors.primary, 0.18), hairline));
    painter.drawLine(QPointF(0.92 * w, 0.18 * h), QPointF(0.28 * w, 0.94 * h));

    painter.setPen(QPen(at(colors.ink, 0.1), std::max(0.01 * w, 0.7)));
    for (int k = 0; k < 4; ++k) {
        const qreal y = (0.26 + 0.11 * k) * h;
        QPainterPath wave(QPointF(0.3 * w, y));
        wave.cubicTo(0.44 * w, y + 0.07 * h, 0.56 * w, y - 0.07 * h, 0.7 * w, y);
        painter.drawPath(wave);
    }

    const qreal r = 0.055 * std::min(std::abs(w), std::abs(h));
    painter.setPen(Qt::NoPen);
    painter.setBrush(at(colors.highlight, 0.34));
    for (QPointF centre : {QPointF(0.27 * w, 0.28 * h), QPointF(0.73 * w, 0.72 * h)}) {
        painter.save();
        painter.translate(centre);
        // The turn sets each rhombus on a flat side, so it shows as an upright square with sides
        // of about 1.41 r.
        painter.rotate(isBigJoker ? 45 : -45);
        painter.drawPolygon(QPolygonF({{0, -r}, {r, 0}, {0, r}, {-r, 0}}));
        painter.restore();
    }
}

// Draws a centred rounded frame and, across its upper part, a curved white stroke that reads as
// reflected light.
void JokerMedallionPainter::paint(QPainter &painter, QSizeF size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    Scope scope(painter);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(at(colors.highlight, 0.42), std::max(0.025 * w, 0.7)));
    painter.drawRoundedRect(QRectF(0.15 * w, 0.1 * h, 0.7 * w, 0.8 * h), 0.16 * w, 0.16 * w);
    QPainterPath sheen(QPointF(0.32 * w, 0.18 * h));
    sheen.cubicTo(0.48 * w, 0.07 * h, 0.62 * w, 0.13 * h, 0.7 * w, 0.28 * h);
    painter.setPen(QPen(at(Qt::white, isBigJoker ? 0.18 : 0.2), std::max(0.035 * w, 0.8),
                        Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(sheen);
}

// Draws a crown with three points and a base band, in white or in the joker's highlight colour.
void JokerCrownPainter::paint(QPainter &painter, QSizeF size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    Scope scope(painter);
    const QColor fill = light ? at(Qt::white, 0.9) : at(colors.highlight, 0.95);
    const QColor outline = light ? at(colors.ink, 0.2) : at(colors.primary, 0.24);
    // The y axis points down, so the larger value cuts the valleys between the points deeper.
    const qreal v = deepPoints ? 0.52 : 0.44;
    const QPolygonF crown({{0.08 * w, 0.76 * h},
                           {0.18 * w, 0.34 * h},
                           {0.38 * w, v * h},
                           {0.5 * w, 0.12 * h},
                           {0.62 * w, v * h},
                           {0.82 * w, 0.34 * h},
                           {0.92 * w, 0.76 * h}});
    // The outline goes first so that the fill covers its inner half and leaves a thin edge around
    // the crown.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outline, std::max(0.035 * std::min(w, h), 0.5)));
    painter.drawPolygon(crown);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(crown);
    painter.drawRoundedRect(QRectF(0.12 * w, 0.66 * h, 0.76 * w, 0.18 * h), 0.08 * h, 0.08 * h);
}

// Builds the sign in a unit square and then scales it to the largest centred square that fits, so
// the shape is never distorted.
void SuitGlyphPainter::paint(QPainter &painter, QSizeF size) const
{
    QPainterPath path;
    const auto heart = [](bool mirrored) {
        const auto pt = [&](qreal x, qreal y) { return QPointF(x, mirrored ? 1 - y : y); };
        QPainterPath p(pt(0.5, 0.9));
        p.cubicTo(pt(0.13, 0.62), pt(0.05, 0.42), pt(0.13, 0.25));
        p.cubicTo(pt(0.22, 0.07), pt(0.43, 0.1), pt(0.5, 0.26));
        p.cubicTo(pt(0.57, 0.1), pt(0.78, 0.07), pt(0.87, 0.25));
        p.cubicTo(pt(0.95, 0.42), pt(0.87, 0.62), pt(0.5, 0.9));
        p.closeSubpath();
        return p;
    };
    const auto stem = [](QPointF a, QPointF ac, QPointF b, QPointF c, QPointF cc, QPointF d) {
        QPainterPath p(a);
        p.quadTo(ac, b);
        p.lineTo(c);
        p.quadTo(cc, d);
        p.closeSubpath();
        return p;
    };
    switch (suit) {
    case GuandanSuit::clubs:
        for (QPointF c : {QPointF(0.5, 0.25), QPointF(0.31, 0.5), QPointF(0.69, 0.5)})
            path.addEllipse(c, 0.19, 0.19);
        path.addPath(
            stem({0.44, 0.55}, {0.5, 0.72}, {0.35, 0.88}, {0.65, 0.88}, {0.5, 0.72}, {0.56, 0.55}));
        break;
    case GuandanSuit::diamonds:
        path.addPolygon(QPolygonF({{0.5, 0.06}, {0.88, 0.5}, {0.5, 0.94}, {0.12, 0.5}}));
        path.closeSubpath();
        break;
    case GuandanSuit::hearts:
        path = heart(false);
        break;
    case GuandanSuit::spades:
        // Flipping y to 1 - y turns the heart into a blade with its tip at (0.5, 0.1). The stem
        // runs round in the same direction as the flipped outline, so the winding fill joins the
        // two where they overlap.
        path = heart(true);
        path.addPath(stem({0.43, 0.58}, {0.48, 0.72}, {0.36, 0.88}, {0.64, 0.88}, {0.52, 0.72},
                          {0.57, 0.58}));
        break;
    case GuandanSuit::joker:
        for (int k = 0; k < 10; ++k) {
            // Ten corners 36 degrees apart, alternating between radius 0.45 and 0.2, make a
            // five-pointed star. The first lies straight up, at (0.5, 0.05).
            const qreal r = k % 2 == 0 ? 0.45 : 0.2;
            const qreal angle = k * M_PI / 5 - M_PI / 2;
            const QPointF p(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
            k == 0 ? path.moveTo(p) : path.lineTo(p);
        }
        path.closeSubpath();
        break;
    }
    // Set after the switch because the hearts and spades cases assign a whole new path, which
    // would replace the fill rule too.
    path.setFillRule(Qt::WindingFill);
    const qreal s = std::min(size.width(), size.height());
    Scope scope(painter);
    // A size of 60 by 40 gives s = 40 and a shift of (10, 0). The shift must come before the
    // scale, or it would be multiplied by s.
    painter.translate((size.width() - s) / 2, (size.height() - s) / 2);
    painter.scale(s, s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
}

} // namespace vantrel::guandan_effects
