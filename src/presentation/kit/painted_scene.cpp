/*
 * Collects drawing elements and hotspots into two flat lists, then replays them for painting,
 * hit-testing, keyboard order and description. Texts are measured first into blocks whose sizes
 * let the caller place what follows; elements are painted in list order, so later ones cover
 * earlier ones. A button enters both lists under one action number, and painting compares that
 * number with the interaction passed in to choose its hover and press looks. The animation phase
 * also comes from the caller, and the scene only remembers whether an element needs it. The flow
 * layout and the free functions at the end work without a scene.
 */
#include "presentation/kit/painted_scene.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Only buttons with a label use these heights; icon-only ones are sized from their icon.
constexpr qreal kButtonHeight = 36;
constexpr qreal kCompactButtonHeight = 30;

// Measuring and painting both take the font from here, so a label fits the width computed for it.
QFont buttonFont(const SceneButton &button)
{
    return Theme::font(button.compact ? TextStyle::small : TextStyle::body, QFont::Medium);
}

int iconSizeOf(const SceneButton &button)
{
    if (button.iconSize > 0)
        return button.iconSize;
    return button.compact ? 14 : 18;
}

// The order of the checks matters: a disabled button is greyed even when it has its own colour,
// and that colour in turn beats the style's.
QColor foregroundOf(const SceneButton &button)
{
    if (!button.enabled)
        return Theme::disabledText();
    if (button.color.isValid())
        return button.color;
    switch (button.style) {
    case SceneButtonStyle::filled:
        return Theme::onBrand();
    case SceneButtonStyle::icon:
        return Theme::secondaryText();
    default:
        return Theme::brand();
    }
}

bool isIconOnly(SceneButtonStyle style)
{
    return style == SceneButtonStyle::icon || style == SceneButtonStyle::tonalIcon;
}

} // namespace

// Gives a block in one of two forms: without a layout when the text fits on one line, otherwise
// with a finished QTextLayout. Painting and texts() tell them apart by whether the layout pointer
// is set. A maxLines of 0 or less means no limit.
TextBlock TextBlock::wrapped(const QString &text, const QFont &font, qreal maxWidth, int maxLines)
{
    TextBlock block{text, font, {}, {}};
    const QFontMetricsF metrics(font);
    // A width of zero or less becomes 1, so line breaking has a positive width to work with.
    const qreal width = std::max<qreal>(maxWidth, 1);
    const bool multiline = text.contains(u'\n') || text.contains(u'\r');
    // Texts of 400 characters or more go straight to the layout, even if they would fit, which
    // spares measuring a long string as a single line.
    if (!multiline && text.size() < 400) {
        const qreal advance = metrics.horizontalAdvance(text);
        if (advance <= width) {
            // Rounding up leaves room for the whole line, but can pass a fractional width
            // slightly: an advance of 100.2 in a width of 100.5 gives 101.
            block.size = QSizeF(std::ceil(advance), metrics.height());
            return block;
        }
    }
    // QTextLayout breaks at the line separator character, not at a line feed. The pair is replaced
    // first, or each "\r\n" would turn into two breaks. The block's own text keeps the original
    // characters.
    QString laidOut = text;
    laidOut.replace(u"\r\n"_s, QString(QChar::LineSeparator));
    laidOut.replace(u'\n', QChar::LineSeparator);
    laidOut.replace(u'\r', QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout->setTextOption(option);
    // Without the cache QTextLayout drops most of its shaping data at endLayout() and has to redo
    // it for each draw.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    qreal used = 0;
    int lines = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        used = std::max(used, line.naturalTextWidth());
        // The counter only runs when there is a limit. Stopping here leaves the rest of the text
        // without lines, so it is not drawn; no ellipsis is added.
        if (maxLines > 0 && ++lines >= maxLines)
            break;
    }
    layout->endLayout();
    // The widest line sets the width, not the width asked for: lines of 80.4 and 63 in a width of
    // 200 give a block 81 wide.
    block.size = QSizeF(std::ceil(std::min(used, width)), std::ceil(y));
    // From here on the layout is const and shared by all copies of the block, so copying or
    // merging elements does not lay the text out again.
    block.layout = std::move(layout);
    return block;
}

TextBlock TextBlock::elided(const QString &text, const QFont &font, qreal maxWidth)
{
    QString line = text;
    // Each break becomes a space to keep the text on one line; "\r\n" therefore leaves two spaces.
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(line, Qt::ElideRight, std::max<qreal>(maxWidth, 1));
    // The block holds the shortened text, so texts() reports it with its ellipsis. The empty
    // layout makes paint() draw it as a plain line.
    return TextBlock{
        shown,
        font,
        QSizeF(std::ceil(std::min(metrics.horizontalAdvance(shown), maxWidth)), metrics.height()),
        {}};
}

// Icon-only buttons are squares with 5 pixels around the icon, 28 by default and 24 when compact;
// their label and minWidth have no effect. Otherwise the width adds up from its parts: a normal
// button with a 60 pixel label and an icon takes 2 * 16 + 60 + 18 + 8 = 118, and minWidth can only
// raise that.
QSizeF SceneButton::size() const
{
    const int iconSide = iconSizeOf(*this);
    if (isIconOnly(style))
        return QSizeF(iconSide + 10, iconSide + 10);
    const qreal height = compact ? kCompactButtonHeight : kButtonHeight;
    const qreal padding = compact ? 12 : 16;
    qreal width = 2 * padding + QFontMetricsF(buttonFont(*this)).horizontalAdvance(label);
    // The gaps of 6 and 8 must match those in paintButton(), which centres the same content again.
    if (icon != IconKind::none)
        width += iconSide + (compact ? 6 : 8);
    return QSizeF(std::ceil(std::max(width, minWidth)), height);
}

void Scene::box(const QRectF &rect, const QColor &fill, const QColor &border, qreal radius,
                bool shadow)
{
    _elements.push_back(BoxElement{rect, fill, border, radius, shadow});
}

// The mark is an index into the element list, and one past the end simply appends. Everything from
// the mark on moves up by one, so a mark taken later, say 5 after an insertion at 3, then points
// one element too early. Inserting twice at the same mark puts the second box behind the first.
void Scene::insertBox(std::size_t mark, const QRectF &rect, const QColor &fill,
                      const QColor &border, qreal radius, bool shadow)
{
    mark = std::min(mark, _elements.size());
    _elements.insert(_elements.begin() + qsizetype(mark),
                     BoxElement{rect, fill, border, radius, shadow});
}

void Scene::text(const QPointF &topLeft, const TextBlock &block, const QColor &color)
{
    _elements.push_back(TextElement{topLeft, block, color});
}

void Scene::label(const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                  Qt::Alignment alignment)
{
    _elements.push_back(LabelElement{rect, text, font, color, alignment});
}

void Scene::icon(const QRectF &rect, IconKind kind, const QColor &color)
{
    _elements.push_back(IconElement{rect, kind, color});
}

void Scene::progressBar(const QRectF &rect, std::optional<double> value, const QColor &bar,
                        const QColor &track)
{
    // A known value paints the same at any phase, so only an indeterminate bar makes the scene
    // animated. Nothing clears the flag again.
    if (!value)
        _animated = true;
    _elements.push_back(ProgressElement{rect, value, bar, track});
}

void Scene::spinner(const QRectF &rect, const QColor &color, qreal strokeWidth)
{
    _animated = true;
    _elements.push_back(SpinnerElement{rect, color, strokeWidth});
}

void Scene::pixmap(const QRectF &rect, const QPixmap &pixmap, qreal radius)
{
    _elements.push_back(PixmapElement{rect, pixmap, radius});
}

void Scene::circle(const QPointF &center, qreal radius, const QColor &fill, const QColor &ring,
                   qreal ringWidth)
{
    _elements.push_back(CircleElement{center, radius, fill, ring, ringWidth});
}

// The function is kept and runs at each paint, and merge() copies it, so whatever it captures by
// reference must outlive all scenes holding it. It does not mark the scene as animated.
void Scene::custom(const QRectF &rect, std::function<void(QPainter &, const QRectF &)> paint)
{
    _elements.push_back(CustomElement{rect, std::move(paint)});
}

QRectF Scene::button(const QPointF &topLeft, const SceneButton &button)
{
    const QRectF rect(topLeft, button.size());
    _elements.push_back(ButtonElement{rect, button});
    // An icon-only button never paints its label, so the label serves as tooltip when none is
    // given. The flags are positional: enabled, focusable, link, slider. Reordering the fields of
    // SceneHotspot would change their meaning here.
    hotspot(SceneHotspot{button.action, rect,
                         button.tooltip.isEmpty() && isIconOnly(button.style) ? button.label
                                                                              : button.tooltip,
                         button.enabled, true, false, false});
    return rect;
}

void Scene::hotspot(const SceneHotspot &hotspot)
{
    _hotspots.push_back(hotspot);
}

// Works on copies, so the other scene stays as it was; its size and focusRect are not taken over.
// Action numbers are kept, so they should be distinct across merged scenes: hotspot() finds only
// the first match. A scene must not be merged into itself, as the lists would grow while being
// read.
void Scene::merge(const Scene &other, const QPointF &offset)
{
    for (Element element : other._elements) {
        std::visit(
            [&](auto &e) {
                using E = std::decay_t<decltype(e)>;
                // Texts and circles are placed by a point, the other elements by a rect. A new
                // element type needs a member named rect or a branch of its own.
                if constexpr (std::is_same_v<E, TextElement>)
                    e.topLeft += offset;
                else if constexpr (std::is_same_v<E, CircleElement>)
                    e.center += offset;
                else
                    e.rect.translate(offset);
            },
            element);
        _elements.push_back(std::move(element));
    }
    for (SceneHotspot spot : other._hotspots) {
        spot.rect.translate(offset);
        _hotspots.push_back(std::move(spot));
    }
    _animated = _animated || other._animated;
}

void Scene::paint(QPainter &painter, const SceneInteraction &interaction) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Element &element : _elements) {
        std::visit(
            [&](const auto &e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, BoxElement>) {
                    // Two faint copies, shifted down by 2 and 1 pixels, go under the box. Behind
                    // an opaque fill only their lower edge shows.
                    if (e.shadow) {
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(QColor(0, 0, 0, 10));
                        painter.drawRoundedRect(e.rect.translated(0, 2), e.radius, e.radius);
                        painter.setBrush(QColor(0, 0, 0, 8));
                        painter.drawRoundedRect(e.rect.translated(0, 1), e.radius, e.radius);
                    }
                    painter.setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
                    painter.setPen(e.border.isValid() ? QPen(e.border, 1) : QPen(Qt::NoPen));
                    // A pen is centred on its path, so the half pixel inset puts the border on
                    // whole pixels: for a box from 0 to 100 it covers 0 to 1 and 99 to 100.
                    const QRectF rect =
                        e.border.isValid() ? e.rect.adjusted(0.5, 0.5, -0.5, -0.5) : e.rect;
                    painter.drawRoundedRect(rect, e.radius, e.radius);
                } else if constexpr (std::is_same_v<E, TextElement>) {
                    painter.setPen(e.color);
                    painter.setFont(e.block.font);
                    if (e.block.layout) {
                        e.block.layout->draw(&painter, e.topLeft);
                    } else {
                        painter.drawText(QRectF(e.topLeft, e.block.size),
                                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                         e.block.text);
                    }
                } else if constexpr (std::is_same_v<E, LabelElement>) {
                    painter.setPen(e.color);
                    painter.setFont(e.font);
                    painter.drawText(e.rect, int(e.alignment) | Qt::TextSingleLine, e.text);
                } else if constexpr (std::is_same_v<E, IconElement>) {
                    paintIcon(painter, e.kind, e.rect, e.color);
                } else if constexpr (std::is_same_v<E, ProgressElement>) {
                    const qreal radius = e.rect.height() / 2;
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(e.track);
                    painter.drawRoundedRect(e.rect, radius, radius);
                    painter.setBrush(e.bar);
                    if (e.value) {
                        QRectF done = e.rect;
                        // Values outside 0 to 1 are clamped, so the filled part never leaves the
                        // track; at 0 nothing is drawn over it.
                        done.setWidth(e.rect.width() * std::clamp(*e.value, 0.0, 1.0));
                        if (done.width() > 0)
                            painter.drawRoundedRect(done, radius, radius);
                    } else {
                        // A block 30% as wide as the bar slides through it. In a bar 100 wide it
                        // starts at -30 for phase 0, is centred at 35 for phase 0.5 and reaches
                        // 100 for phase 1. It is out of sight at both ends, so the jump back to 0
                        // does not show.
                        const qreal span = e.rect.width() * 0.3;
                        const qreal x = e.rect.left() +
                                        (e.rect.width() + span) * interaction.animationPhase - span;
                        painter.save();
                        painter.setClipRect(e.rect);
                        painter.drawRoundedRect(QRectF(x, e.rect.top(), span, e.rect.height()),
                                                radius, radius);
                        painter.restore();
                    }
                } else if constexpr (std::is_same_v<E, SpinnerElement>) {
                    paintProgressRing(painter, e.rect, e.color, e.strokeWidth,
                                      interaction.animationPhase);
                } else if constexpr (std::is_same_v<E, PixmapElement>) {
                    painter.save();
                    QPainterPath clip;
                    clip.addRoundedRect(e.rect, e.radius, e.radius);
                    // Intersecting keeps a clip the painter already has, so rounded corners do not
                    // let the picture out of the area being painted.
                    painter.setClipPath(clip, Qt::IntersectClip);
                    painter.drawPixmap(e.rect, e.pixmap, QRectF(e.pixmap.rect()));
                    painter.restore();
                } else if constexpr (std::is_same_v<E, CircleElement>) {
                    painter.setBrush(e.fill);
                    painter.setPen(e.ring.isValid() && e.ringWidth > 0 ? QPen(e.ring, e.ringWidth)
                                                                       : QPen(Qt::NoPen));
                    painter.drawEllipse(e.center, e.radius, e.radius);
                } else if constexpr (std::is_same_v<E, CustomElement>) {
                    // Pen, clip or transform changes made by the function must not reach the
                    // elements after it.
                    painter.save();
                    e.paint(painter, e.rect);
                    painter.restore();
                } else if constexpr (std::is_same_v<E, ButtonElement>) {
                    paintButton(painter, e, interaction);
                }
            },
            element);
    }
    // Drawn after the elements so that none covers it. Any negative number means no focus, as 0 is
    // a valid action.
    if (interaction.focused >= 0) {
        if (const SceneHotspot *spot = hotspot(interaction.focused)) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Theme::brand(), 2));
            // With an outset of 2 and a pen 2 wide, one pixel stays free between the hotspot and
            // its ring.
            QRectF ring = spot->rect.adjusted(-2, -2, 2, 2);
            // A row filling the scene would lose the ring's edges to the clip.
            if (!size.isEmpty())
                ring = ring.intersected(QRectF(QPointF(1, 1), size - QSizeF(2, 2)));
            // A hotspot 12 high gets a ring 16 high with radius 8; a button 36 high is held at 10.
            const qreal radius = std::min<qreal>(ring.height() / 2, 10);
            painter.drawRoundedRect(ring, radius, radius);
        }
    }
    painter.restore();
}

// Paints in layers: the background of the style, the hover or press tint, then icon and label.
// Font, icon size and gap have to agree with SceneButton::size(), which made the rect.
void Scene::paintButton(QPainter &painter, const ButtonElement &element,
                        const SceneInteraction &interaction) const
{
    const SceneButton &button = element.button;
    const QRectF rect = element.rect;
    const qreal radius = rect.height() / 2;
    const QColor foreground = foregroundOf(button);
    // The filled and tonal styles rely on this; otherwise the pen of the element before would
    // outline them.
    painter.setPen(Qt::NoPen);
    switch (button.style) {
    case SceneButtonStyle::filled:
        painter.setBrush(button.enabled ? Theme::brand() : Theme::mutedSurface());
        painter.drawRoundedRect(rect, radius, radius);
        break;
    case SceneButtonStyle::outlined:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(button.enabled ? QColor::fromRgba(0xFFC4C8CF) : Theme::border(), 1));
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        break;
    case SceneButtonStyle::tonal:
    case SceneButtonStyle::tonalIcon:
        painter.setBrush(button.enabled ? Theme::brandTint(0.10) : Theme::mutedSurface());
        painter.drawRoundedRect(rect, radius, radius);
        break;
    case SceneButtonStyle::icon:
    case SceneButtonStyle::text:
        break;
    }
    // The match is by action, so buttons sharing a number light up together. Disabled ones never
    // do.
    if (button.enabled &&
        (interaction.hovered == button.action || interaction.pressed == button.action)) {
        // A brand tint would not show on the brand-coloured fill, so filled buttons are lightened
        // with white.
        QColor overlay =
            button.style == SceneButtonStyle::filled ? QColor(255, 255, 255) : Theme::brand();
        // Pressed wins when the pointer also hovers, which is the usual case during a click.
        overlay.setAlphaF(interaction.pressed == button.action ? 0.16f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(rect, radius, radius);
    }
    const int iconSide = iconSizeOf(button);
    if (isIconOnly(button.style)) {
        paintIcon(
            painter, button.icon,
            QRectF(rect.center() - QPointF(iconSide, iconSide) / 2, QSizeF(iconSide, iconSide)),
            foreground);
        return;
    }
    const QFont font = buttonFont(button);
    const qreal labelWidth = QFontMetricsF(font).horizontalAdvance(button.label);
    const qreal gap = button.compact ? 6 : 8;
    const qreal contentWidth = labelWidth + (button.icon != IconKind::none ? iconSide + gap : 0);
    // Icon, gap and label are centred as one group, so extra width from minWidth is split evenly.
    // In a button from 0 to 200 with an 18 pixel icon, gap 8 and label 60, the group is 86 wide:
    // the icon starts at 57 and the label at 83.
    qreal x = rect.center().x() - contentWidth / 2;
    if (button.icon != IconKind::none) {
        paintIcon(painter, button.icon,
                  QRectF(x, rect.center().y() - iconSide / 2.0, iconSide, iconSide), foreground);
        x += iconSide + gap;
    }
    painter.setPen(foreground);
    painter.setFont(font);
    // The extra pixel keeps rounding from clipping the last glyph.
    painter.drawText(QRectF(x, rect.top(), labelWidth + 1, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, button.label);
}

// Searches backwards because hotspots added later lie on top. The pointer is valid only until the
// hotspot list changes.
const SceneHotspot *Scene::hotspotAt(const QPointF &point) const
{
    for (auto it = _hotspots.rbegin(); it != _hotspots.rend(); ++it) {
        if (it->rect.contains(point))
            return &*it;
    }
    return nullptr;
}

// Returns the first match in the order of adding, or null when the action is not in the scene.
const SceneHotspot *Scene::hotspot(int action) const
{
    for (const SceneHotspot &spot : _hotspots) {
        if (spot.action == action)
            return &spot;
    }
    return nullptr;
}

std::vector<int> Scene::focusOrder() const
{
    // Sorting pointers avoids copying tooltips and text blocks; the list does not change
    // meanwhile, so they stay valid.
    std::vector<const SceneHotspot *> spots;
    for (const SceneHotspot &spot : _hotspots) {
        if (spot.enabled && spot.focusable)
            spots.push_back(&spot);
    }
    std::stable_sort(spots.begin(), spots.end(), [](const SceneHotspot *a, const SceneHotspot *b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 4)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    std::vector<int> actions;
    for (const SceneHotspot *spot : spots)
        actions.push_back(spot->action);
    return actions;
}

// A laid-out block gives its full text, including what a line limit keeps from being drawn, with
// line separators for its breaks. Labels of icon-only buttons are included though they are not
// painted.
QStringList Scene::texts() const
{
    QStringList texts;
    for (const Element &element : _elements) {
        if (const auto *text = std::get_if<TextElement>(&element))
            texts.append(text->block.layout ? text->block.layout->text() : text->block.text);
        else if (const auto *label = std::get_if<LabelElement>(&element))
            texts.append(label->text);
        else if (const auto *button = std::get_if<ButtonElement>(&element))
            texts.append(button->button.label);
    }
    return texts;
}

std::vector<IconKind> Scene::icons() const
{
    std::vector<IconKind> icons;
    for (const Element &element : _elements) {
        if (const auto *icon = std::get_if<IconElement>(&element))
            icons.push_back(icon->kind);
        else if (const auto *button = std::get_if<ButtonElement>(&element))
            icons.push_back(button->button.icon);
    }
    return icons;
}

std::vector<QColor> Scene::circleFills() const
{
    std::vector<QColor> fills;
    for (const Element &element : _elements) {
        if (const auto *circle = std::get_if<CircleElement>(&element))
            fills.push_back(circle->fill);
    }
    return fills;
}

// The check on _x lets an item wider than the whole width stay at the start of a line. With width
// 100 and spacing 8, items of 40x20, 50x30 and 30x20 go to x 0, x 48 and, since 106 + 30 is too
// wide, to x 0 at y 38. height() then gives 58.
QPointF FlowLayout::place(const QSizeF &size)
{
    if (_x > 0 && _x + size.width() > _width) {
        _y += _lineHeight + _spacing;
        _x = 0;
        _lineHeight = 0;
    }
    const QPointF at = _origin + QPointF(_x, _y);
    _x += size.width() + _spacing;
    _lineHeight = std::max(_lineHeight, size.height());
    return at;
}

// Qt renders a tooltip as rich text when it looks like markup, so the text is escaped and wrapped
// explicitly; pre-wrap keeps its spaces and line breaks. An empty text stays empty, since a
// wrapped one would no longer count as no tooltip.
QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return u"<p style='white-space:pre-wrap'>"_s + text.toHtmlEscaped() + u"</p>"_s;
}

void paintProgressRing(QPainter &painter, const QRectF &rect, const QColor &color,
                       qreal strokeWidth, qreal phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // The stroke reaches half its width outside the arc, so the ring shrinks to stay inside: 20
    // pixels with a stroke of 2 leave a side of 18.
    const qreal side = std::min(rect.width(), rect.height()) - strokeWidth;
    const QRectF ring(rect.center() - QPointF(side, side) / 2, QSizeF(side, side));
    // Angles count in sixteenths of a degree, counterclockwise from three o'clock, so the minus
    // turns the ring clockwise. Phase 0.25 gives -1440, a quarter turn; phases 0 and 1 look the
    // same, so the loop has no jump.
    const int start = int(-phase * 360 * 16);
    painter.drawArc(ring, start, 270 * 16);
    painter.restore();
}

} // namespace vantrel
