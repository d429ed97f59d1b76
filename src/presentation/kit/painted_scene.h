// A painted layout of one list row or small panel: boxes, texts, icons,
// progress bars, pictures and buttons at fixed places, built once for a width
// and then painted and hit-tested as often as needed. Rows of long lists are
// painted from scenes instead of owning child widgets, so ten thousand of
// them cost nothing until they scroll into view.
#pragma once

#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace vantrel {

// A text measured for a width: one line kept as a plain string when it fits,
// otherwise laid out in wrapped lines.
struct TextBlock
{
    QString text;
    QFont font;
    QSizeF size;
    std::shared_ptr<const QTextLayout> layout;

    // Wraps at word boundaries, or anywhere inside a word longer than the width.
    static TextBlock wrapped(const QString &text, const QFont &font, qreal maxWidth,
                             int maxLines = 0);
    // One line cut with an ellipsis to fit `maxWidth`.
    static TextBlock elided(const QString &text, const QFont &font, qreal maxWidth);
};

enum class SceneButtonStyle
{
    filled,
    outlined,
    tonal,
    // An icon alone in a round touch area.
    icon,
    // An icon alone on a tonal circle.
    tonalIcon,
    // A text button without frame.
    text,
};

struct SceneButton
{
    int action = 0;
    QString label;
    IconKind icon = IconKind::none;
    SceneButtonStyle style = SceneButtonStyle::outlined;
    bool enabled = true;
    QString tooltip;
    // Smaller height, padding and icon.
    bool compact = false;
    int iconSize = 0;
    // Text and icon colour; the style's own when invalid.
    QColor color;
    // Stretches the button (a full-width action).
    qreal minWidth = 0;

    QSizeF size() const;
};

// A place of a scene that reacts to the pointer or the keyboard.
struct SceneHotspot
{
    int action = 0;
    QRectF rect;
    QString tooltip;
    bool enabled = true;
    bool focusable = true;
    // Shows the hand cursor.
    bool link = false;
    // Reports where along its width it was pressed or dragged (0..1).
    bool slider = false;
    // Text the user can select and copy where it stands, in its colour.
    std::optional<TextBlock> selectableText;
    QColor textColor;
};

// What the pointer and the keyboard are doing to a scene while it is painted.
struct SceneInteraction
{
    int hovered = -1;
    int pressed = -1;
    int focused = -1;
    // 0..1, advances while something in view animates.
    qreal animationPhase = 0;
};

class Scene
{
public:
    QSizeF size;
    // What the focus outline goes around when the row itself has focus; the
    // whole scene when empty.
    QRectF focusRect;

    void box(const QRectF &rect, const QColor &fill, const QColor &border = QColor(),
             qreal radius = 0, bool shadow = false);
    // Where the next element goes; a box inserted there later is painted
    // behind everything added after the mark (a bubble sized by its content).
    std::size_t mark() const { return _elements.size(); }
    void insertBox(std::size_t mark, const QRectF &rect, const QColor &fill,
                   const QColor &border = QColor(), qreal radius = 0, bool shadow = false);
    void text(const QPointF &topLeft, const TextBlock &block, const QColor &color);
    // A single line aligned inside `rect`.
    void label(const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    void icon(const QRectF &rect, IconKind kind, const QColor &color);
    // Nothing as value paints an indeterminate bar.
    void progressBar(const QRectF &rect, std::optional<double> value, const QColor &bar,
                     const QColor &track);
    void spinner(const QRectF &rect, const QColor &color, qreal strokeWidth = 2);
    void pixmap(const QRectF &rect, const QPixmap &pixmap, qreal radius);
    void circle(const QPointF &center, qreal radius, const QColor &fill,
                const QColor &ring = QColor(), qreal ringWidth = 0);
    // Painted fresh every time (a video picture, a live value).
    void custom(const QRectF &rect, std::function<void(QPainter &, const QRectF &)> paint);
    // Paints the button at `topLeft` and makes it a hotspot; gives its rect.
    QRectF button(const QPointF &topLeft, const SceneButton &button);
    void hotspot(const SceneHotspot &hotspot);
    // Adds everything of `other`, moved by `offset`, on top of this scene.
    void merge(const Scene &other, const QPointF &offset);

    void paint(QPainter &painter, const SceneInteraction &interaction) const;

    // The topmost hotspot under the point, enabled or not.
    const SceneHotspot *hotspotAt(const QPointF &point) const;
    const SceneHotspot *hotspot(int action) const;
    // Enabled, focusable actions in reading order.
    std::vector<int> focusOrder() const;
    // Whether painting depends on the animation phase.
    bool isAnimated() const { return _animated; }

    // What the scene shows, in painting order: its texts (labels, blocks and
    // button labels), its icons and the fill of its circles. For tests and
    // for describing a row to assistive tools.
    QStringList texts() const;
    std::vector<IconKind> icons() const;
    std::vector<QColor> circleFills() const;

private:
    struct BoxElement
    {
        QRectF rect;
        QColor fill;
        QColor border;
        qreal radius;
        bool shadow;
    };
    struct TextElement
    {
        QPointF topLeft;
        TextBlock block;
        QColor color;
    };
    struct LabelElement
    {
        QRectF rect;
        QString text;
        QFont font;
        QColor color;
        Qt::Alignment alignment;
    };
    struct IconElement
    {
        QRectF rect;
        IconKind kind;
        QColor color;
    };
    struct ProgressElement
    {
        QRectF rect;
        std::optional<double> value;
        QColor bar;
        QColor track;
    };
    struct SpinnerElement
    {
        QRectF rect;
        QColor color;
        qreal strokeWidth;
    };
    struct PixmapElement
    {
        QRectF rect;
        QPixmap pixmap;
        qreal radius;
    };
    struct CircleElement
    {
        QPointF center;
        qreal radius;
        QColor fill;
        QColor ring;
        qreal ringWidth;
    };
    struct CustomElement
    {
        QRectF rect;
        std::function<void(QPainter &, const QRectF &)> paint;
    };
    struct ButtonElement
    {
        QRectF rect;
        SceneButton button;
    };
    using Element =
        std::variant<BoxElement, TextElement, LabelElement, IconElement, ProgressElement,
                     SpinnerElement, PixmapElement, CircleElement, CustomElement, ButtonElement>;

    void paintButton(QPainter &painter, const ButtonElement &element,
                     const SceneInteraction &interaction) const;

    std::vector<Element> _elements;
    std::vector<SceneHotspot> _hotspots;
    bool _animated = false;
};

// Places items left to right and starts a new line when one would pass the width.
class FlowLayout
{
public:
    FlowLayout(QPointF origin, qreal width, qreal spacing = Theme::spaceS)
        : _origin(origin), _width(width), _spacing(spacing), _x(0), _y(0), _lineHeight(0)
    {
    }
    QPointF place(const QSizeF &size);
    // Height used so far (0 when nothing was placed).
    qreal height() const { return _lineHeight > 0 ? _y + _lineHeight : _y; }

private:
    QPointF _origin;
    qreal _width;
    qreal _spacing;
    qreal _x;
    qreal _y;
    qreal _lineHeight;
};

// A tooltip that shows `text` exactly as written (peer names, file names).
QString plainToolTip(const QString &text);

// The progress ring drawn in place of an icon while work runs.
void paintProgressRing(QPainter &painter, const QRectF &rect, const QColor &color,
                       qreal strokeWidth, qreal phase);

} // namespace vantrel
