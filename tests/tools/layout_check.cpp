#include "layout_check.h"

#include "widget_driver.h"
#include "widget_tree.h"

#include "presentation/kit/elided_label.h"
#include "presentation/kit/scene_widget.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGraphicsItem>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>
#include <map>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace vantrel::test {

namespace {

// Rounding and anti-aliased edges: a pixel or two is no fault.
constexpr int tolerance = 2;
const QChar ellipsis(0x2026);

qint64 areaOf(const QRect &rect)
{
    return qint64(rect.width()) * rect.height();
}

// Something larger than this share of its window is a layer (a screen, a
// sheet, a scrim), not a control.
bool isLarge(const QWidget *widget)
{
    const QWidget *window = widget->window();
    return areaOf(widget->rect()) * 4 > areaOf(window->rect());
}

// Qt's own parts (a scroll area's viewport) carry names people never see.
QString nameOf(const QWidget *widget)
{
    const QString name = widgetName(widget);
    return name.startsWith(u"qt_"_s) ? QString() : name;
}

bool isTextLabel(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && !label->text().trimmed().isEmpty();
}

// What a person reads or operates: a text label, a button, a field, a
// choice, anything else that takes the keyboard, or a named view that says
// what it shows to accessibility. Scroll areas, scene views and painted
// scenes are the boxes such things sit in.
bool isControl(const QWidget *widget)
{
    if (widget->isWindow() || isLarge(widget))
        return false;
    if (nameOf(widget).isEmpty()) {
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        return isTextLabel(widget) || (button && !button->text().trimmed().isEmpty());
    }
    if (qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    if (qobject_cast<const QAbstractScrollArea *>(widget) ||
        qobject_cast<const SceneWidget *>(widget))
        return false;
    if (isTextLabel(widget) || qobject_cast<const QAbstractButton *>(widget) ||
        qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
        qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QAbstractSlider *>(widget))
        return true;
    return (widget->focusPolicy() & Qt::TabFocus) || !widget->accessibleName().isEmpty();
}

// One thing looked at: a widget, a painted button of a scene widget, or a
// named item of a scene view, with its box in `widget`'s coordinates.
struct Element
{
    QString name;
    QWidget *widget = nullptr;
    QRect box;
    // A scene item: `widget` is its view's viewport.
    const QGraphicsObject *item = nullptr;
    // A painted button of a scene widget.
    bool isHotspot = false;
};

// Where a widget shows itself: a one-line label only where its text is
// drawn (its box may stretch far beyond), anything else its whole box.
QRect inkBox(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    if (!label || label->wordWrap() || label->text().contains(u'\n') ||
        label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return widget->rect();
    const QRect inside = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    const QFontMetrics metrics(label->font());
    const QSize text(std::min(inside.width(), metrics.horizontalAdvance(label->text())),
                     std::min(inside.height(), metrics.height()));
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, inside);
}

// Effects (a trick landing, a bomb's blast, a card in flight, a paid pot's
// chips on their way to a seat) pass over the table for a moment, by design:
// they cover nothing and are not looked at.
bool isEffect(const QString &name)
{
    return name.contains(u"-effect"_s) || name.contains(u"-flight"_s) ||
           name.contains(u"-settlement-chip-"_s);
}

// Whether the item paints the scene point: its box is often larger than
// what it draws (room for cards it may show, a shadow).
bool paintsAt(const QGraphicsItem *item, const QPointF &scenePoint)
{
    const QPointF at = item->mapFromScene(scenePoint);
    if (!item->boundingRect().contains(at))
        return false;
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    QPainter painter(&pixel);
    painter.translate(-at);
    QStyleOptionGraphicsItem option;
    option.exposedRect = QRectF(at - QPointF(1, 1), QSizeF(2, 2));
    const_cast<QGraphicsItem *>(item)->paint(&painter, &option, nullptr);
    painter.end();
    return qAlpha(pixel.pixel(0, 0)) > 24;
}

// Items of one family ("guandan-card-…", "…-seat-2-card-…") overlap by
// design, as cards in a fanned hand do.
QString familyOf(const QString &name)
{
    return name.left(name.lastIndexOf(u'-'));
}

// The named item a person sees at the viewport point, when it is not the
// target or of its family; unnamed items (glows, felt, flights) hide nothing.
const QGraphicsObject *itemCoverAt(const QGraphicsView *view, const QGraphicsObject *target,
                                   const QPoint &point)
{
    const QPointF scenePoint = view->mapToScene(point);
    const QList<QGraphicsItem *> under = view->items(point);
    const qint64 viewArea = areaOf(view->viewport()->rect());
    for (const QGraphicsItem *top : under) {
        if (!top->isVisible() || top->effectiveOpacity() < 0.05 || !paintsAt(top, scenePoint))
            continue;
        // A large item is a layer, such as the felt or a glow.
        if (areaOf(view->mapFromScene(top->sceneBoundingRect()).boundingRect()) * 4 > viewArea)
            continue;
        if (top == target || target->isAncestorOf(top) || top->isAncestorOf(target))
            return nullptr;
        for (const QGraphicsItem *up = top; up; up = up->parentItem()) {
            const QGraphicsObject *object = up->toGraphicsObject();
            if (!object || object->objectName().isEmpty())
                continue;
            if (isEffect(object->objectName()))
                break;
            if (up->isAncestorOf(target) ||
                familyOf(object->objectName()) == familyOf(target->objectName()))
                return nullptr;
            return object;
        }
        return nullptr;
    }
    return nullptr;
}

const QAbstractScrollArea *scrollAreaOfViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

// Whether a person can scroll the area that way: a scroll bar that is not
// turned off and has somewhere to go.
bool scrolls(const QAbstractScrollArea *area, Qt::Orientation orientation)
{
    const bool across = orientation == Qt::Horizontal;
    const Qt::ScrollBarPolicy policy =
        across ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
    const QScrollBar *bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
    return policy != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum();
}

struct Cut
{
    const QWidget *by = nullptr;
    bool outside = false;
};

// The first box on the way up to the window that cuts part of `box` (in
// `widget`'s coordinates) off where it cannot be scrolled to.
std::optional<Cut> cutOf(const QWidget *widget, QRect box)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        box.translate(w->pos());
        const QRect room = parent->rect().adjusted(-tolerance, -tolerance, tolerance, tolerance);
        bool across = box.left() < room.left() || box.right() > room.right();
        bool down = box.top() < room.top() || box.bottom() > room.bottom();
        if (const QAbstractScrollArea *area = scrollAreaOfViewport(parent)) {
            across = across && !scrolls(area, Qt::Horizontal);
            down = down && !scrolls(area, Qt::Vertical);
        }
        if (across || down)
            return Cut{parent, parent->isWindow()};
        box &= parent->rect();
        if (box.isEmpty())
            return std::nullopt;
    }
    return std::nullopt;
}

// A small named box that is not a view: a chip, a pill, a floating panel.
bool isPanel(const QWidget *widget)
{
    return !nameOf(widget).isEmpty() && !qobject_cast<const QAbstractScrollArea *>(widget) &&
           !isLarge(widget);
}

QString describe(const QWidget *widget)
{
    const QString name = nameOf(widget);
    if (!name.isEmpty())
        return name;
    if (isTextLabel(widget))
        return u'"' + static_cast<const QLabel *>(widget)->text() + u'"';
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && !button->text().trimmed().isEmpty())
        return u'"' + button->text() + u'"';
    return QString::fromLatin1(widget->metaObject()->className());
}

// The branch on top at a hit: the child of the nearest common ancestor of
// the hit and the target that holds the hit.
QWidget *branchOf(QWidget *hit, const QWidget *target)
{
    QWidget *branch = hit;
    while (branch->parentWidget() && !branch->parentWidget()->isAncestorOf(target))
        branch = branch->parentWidget();
    return branch;
}

// The control or small named panel that `hit` belongs to, when it lies over
// `target`; nothing when a large layer, or an unnamed or see-through one,
// holds it: such a layer hides what is under it.
QWidget *coverOf(QWidget *hit, const QWidget *target)
{
    QWidget *branch = branchOf(hit, target);
    if (isLarge(branch))
        return nullptr;
    for (QWidget *w = hit;; w = w->parentWidget()) {
        if (isControl(w) || isPanel(w))
            return w;
        if (w == branch)
            return nullptr;
    }
}

// The widget is what a person sees at the point: it, a child of it, or a
// parent it lets the pointer through to.
bool showsAt(const QWidget *target, const QWidget *hit)
{
    return hit && (hit == target || target->isAncestorOf(hit) || hit->isAncestorOf(target));
}

enum class Sight
{
    seen,
    covered,
    hidden
};

// What a person sees of `target` at the window point: it; a control or a
// small panel over it (looking under that, in case a layer hides the target
// anyway); or a layer that hides it. `cover` names the first control over it.
Sight sightAt(QWidget *window, const QWidget *target, const QPoint &point, QString *cover)
{
    QList<QWidget *> lifted;
    Sight sight = Sight::hidden;
    for (int depth = 0; depth < 4; ++depth) {
        QWidget *hit = window->childAt(point);
        if (!hit || showsAt(target, hit)) {
            sight = lifted.isEmpty() ? Sight::seen : Sight::covered;
            break;
        }
        QWidget *over = coverOf(hit, target);
        if (!over)
            break;
        if (lifted.isEmpty())
            *cover = describe(over);
        // Looked under for a moment, as if it (and the small box it sits
        // in) were not there.
        QWidget *branch = branchOf(hit, target);
        branch->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        lifted.append(branch);
    }
    for (QWidget *over : std::as_const(lifted))
        over->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return sight;
}

Json rectJson(const QRect &rect)
{
    return Json::array({rect.x(), rect.y(), rect.width(), rect.height()});
}

// The whole text a shown text was cut from, where the widget keeps it.
QString fullTextOf(const QWidget *widget, const QString &shown)
{
    const QString prefix = shown.chopped(1).trimmed();
    QStringList candidates;
    if (const auto *label = qobject_cast<const ElidedLabel *>(widget))
        candidates.append(label->fullText());
    candidates.append(widget->property("fullText").toString());
    candidates.append(widget->toolTip());
    candidates.append(widget->accessibleName());
    for (const QString &candidate : std::as_const(candidates)) {
        if (candidate.size() > prefix.size() && candidate.startsWith(prefix))
            return candidate;
    }
    // A leading mark (an emoji, an icon letter) the kept text leaves out.
    const qsizetype space = prefix.indexOf(u' ');
    if (space > 0 && space <= 3) {
        for (const QString &candidate : std::as_const(candidates)) {
            if (candidate.size() > prefix.size() - space - 1 &&
                candidate.startsWith(prefix.mid(space + 1)))
                return prefix.left(space + 1) + candidate;
        }
    }
    return {};
}

// The free room beside the widget in its parent: up to its nearest
// neighbours on the same line, or the parent's inner edges.
int freeRoomBeside(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent || scrollAreaOfViewport(parent))
        return 0;
    QRect inner = parent->contentsRect();
    if (const QLayout *layout = parent->layout())
        inner = inner.marginsRemoved(layout->contentsMargins());
    const QRect self = widget->geometry();
    int left = inner.left();
    int right = inner.right();
    for (const QObject *object : parent->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(object);
        if (!sibling || sibling == widget || !sibling->isVisible() || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.bottom() < self.top() || other.top() > self.bottom())
            continue;
        if (other.left() > self.right())
            right = std::min(right, other.left() - 1);
        else if (other.right() < self.left())
            left = std::max(left, other.right() + 1);
        else
            return 0;
    }
    // A gap stays between neighbours: the layout's spacing, or a small one.
    const int spacing = std::max(parent->layout() ? parent->layout()->spacing() : 0, 8);
    const int before = self.left() - left - (left > inner.left() ? spacing : 0);
    const int after = right - self.right() - (right < inner.right() ? spacing : 0);
    return std::max(0, before) + std::max(0, after);
}

struct TextBox
{
    QString text;
    QFont font;
    // The width the text has inside the widget, and its height.
    int width = 0;
    int height = 0;
    bool wraps = false;
};

std::optional<TextBox> textBoxOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return std::nullopt;
        const int margin = label->margin();
        const int indent = std::max(0, label->indent());
        QRect inside = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        return TextBox{text, label->font(), inside.width() - indent, inside.height(),
                       label->wordWrap()};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        const auto *tool = qobject_cast<const QToolButton *>(widget);
        if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
            return std::nullopt;
        // A button that draws its label its own way (over two lines under
        // an icon) says what it shows.
        const QVariant shown = button->property("shownText");
        QString text = shown.isValid() ? shown.toString() : button->text();
        text.remove(u'&');
        const bool iconBeside = !button->icon().isNull() &&
                                (!tool || tool->toolButtonStyle() != Qt::ToolButtonTextUnderIcon);
        const int icon = iconBeside ? button->iconSize().width() + 4 : 0;
        return TextBox{text, button->font(), button->width() - icon, button->height(), false};
    }
    return std::nullopt;
}

// The size a push button takes around the text it shows (its lines, its
// icon, its style's padding), as the button measures its size hint.
QSize pushButtonSizeAround(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    int width = 0;
    int height = 0;
    if (!button->icon().isNull()) {
        width += button->iconSize().width() + 4;
        height = button->iconSize().height();
    }
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    width += text.width();
    height = std::max(height, text.height());
    option.rect.setSize(QSize(width, height));
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height),
                                             button);
}

// The widest line of the text wrapped at word boundaries to `width`: more
// than `width` where one word cannot be broken.
int widestWrappedLine(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return int(std::ceil(widest));
}

// How many lines the text takes wrapped at word boundaries to `width`.
int wrappedLineCount(const QString &text, const QFont &font, int width)
{
    int count = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
    }
    return std::max(count, 1);
}

class Checker
{
public:
    Json run()
    {
        const QList<QWidget *> widgets = shownWidgets();
        for (QWidget *widget : widgets)
            collect(widget);
        for (const Element &element : _elements) {
            // Under a sheet or a screen on top it is out of sight: no fault,
            // unless a row that cannot scroll holds it past its end.
            if (!checkCover(element)) {
                checkUnreachable(element);
                continue;
            }
            checkPlace(element);
            if (!element.item && !element.isHotspot)
                checkText(element);
        }
        for (QWidget *widget : widgets)
            checkScreen(widget);
        return Json{{"checked", _elements.size()}, {"faults", _faults}};
    }

private:
    void collect(QWidget *widget)
    {
        // A pixel-sized widget only speaks to accessibility.
        if (widget->width() < 4 || widget->height() < 4)
            return;
        if (isControl(widget)) {
            _elements.append({describe(widget), widget, inkBox(widget)});
            return;
        }
        if (const auto *scene = qobject_cast<const SceneWidget *>(widget)) {
            const QString name = nameOf(widget);
            for (int action : scene->scene().focusOrder()) {
                const SceneHotspot *spot = scene->scene().hotspot(action);
                if (spot && !spot->tooltip.isEmpty() && !name.isEmpty())
                    _elements.append({name + u'#' + spot->tooltip, widget,
                                      spot->rect.toAlignedRect(), nullptr, true});
            }
            return;
        }
        auto *view = qobject_cast<QGraphicsView *>(widget);
        if (!view || !view->scene())
            return;
        const QList<QGraphicsItem *> items = view->scene()->items();
        for (QGraphicsItem *item : items) {
            const QGraphicsObject *object = item->toGraphicsObject();
            if (!object || object->objectName().isEmpty() || !object->isVisible() ||
                object->effectiveOpacity() < 0.05 || isEffect(object->objectName()))
                continue;
            const QRect box =
                view->viewportTransform().mapRect(object->sceneBoundingRect()).toAlignedRect();
            // An effect over the whole table is a layer, as a large widget is.
            if (areaOf(box) * 4 > areaOf(view->viewport()->rect()))
                continue;
            _elements.append({object->objectName(), view->viewport(), box, object});
        }
    }

    void add(const Element &element, const char *fault, Json extra = Json::object())
    {
        const QString key = element.name + u'|' + QString::fromLatin1(fault);
        if (_reported.contains(key))
            return;
        _reported.insert(key);
        const QWidget *window = element.widget->window();
        Json entry{{"fault", fault},
                   {"name", element.name},
                   {"geometry", rectJson(QRect(element.widget->mapTo(window, element.box.topLeft()),
                                               element.box.size()))}};
        for (auto &[key, value] : extra.items())
            entry[key] = value;
        _faults.push_back(std::move(entry));
    }

    // Outside its window or cut by a box.
    void checkPlace(const Element &element)
    {
        QRect box = element.box;
        QWidget *holder = element.widget;
        if (element.item) {
            // An item lies in its view's scene: the view cuts it unless it
            // scrolls there. Painted shadows may reach a little past it.
            const auto *view = static_cast<const QAbstractScrollArea *>(holder->parentWidget());
            constexpr int shadow = 8;
            const QRect room = holder->rect().adjusted(-shadow, -shadow, shadow, shadow);
            const bool across = (box.left() < room.left() || box.right() > room.right()) &&
                                !scrolls(view, Qt::Horizontal);
            const bool down = (box.top() < room.top() || box.bottom() > room.bottom()) &&
                              !scrolls(view, Qt::Vertical);
            if (across || down) {
                add(element, "cut", Json{{"by", describe(view)}});
                return;
            }
            box &= holder->rect();
        }
        if (const std::optional<Cut> cut = cutOf(holder, box))
            add(element, cut->outside ? "outside" : "cut", Json{{"by", describe(cut->by)}});
    }

    // Out of sight past the end of a scroll area that cannot scroll that way.
    void checkUnreachable(const Element &element)
    {
        if (element.item)
            return;
        const std::optional<Cut> cut = cutOf(element.widget, element.box);
        if (cut && scrollAreaOfViewport(cut->by))
            add(element, "cut", Json{{"by", describe(cut->by)}});
    }

    // Another control, a small panel or a named item lies over it: looked at
    // on a grid over it, a few pixels in from its edges, where a person's eye
    // and finger go. A touch at one point is no fault. Answers whether any
    // of it shows.
    bool checkCover(const Element &element)
    {
        QWidget *holder = element.widget;
        QWidget *window = holder->window();
        const QRect shown = clippedRect(holder, element.box);
        if (shown.isEmpty())
            return false;
        if (shown.width() < 6 || shown.height() < 6)
            return true;
        const int inX = std::min(4, shown.width() / 4);
        const int inY = std::min(4, shown.height() / 4);
        const QRect grid = shown.adjusted(inX, inY, -inX, -inY);
        const auto *view =
            element.item ? static_cast<const QGraphicsView *>(holder->parentWidget()) : nullptr;
        std::map<QString, int> covers;
        int seen = 0;
        constexpr int columns = 7;
        constexpr int rows = 3;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QPoint at(grid.left() + grid.width() * column / (columns - 1),
                                grid.top() + grid.height() * row / (rows - 1));
                if (view && !paintsAt(element.item, view->mapToScene(at)))
                    continue;
                QString cover;
                const Sight sight = sightAt(window, holder, holder->mapTo(window, at), &cover);
                if (sight == Sight::covered) {
                    ++covers[cover];
                } else if (sight == Sight::hidden) {
                    continue;
                } else if (const QGraphicsObject *item =
                               view ? itemCoverAt(view, element.item, at) : nullptr) {
                    ++covers[item->objectName()];
                } else {
                    ++seen;
                }
            }
        }
        const auto most = std::max_element(covers.begin(), covers.end(),
                                           [](auto &a, auto &b) { return a.second < b.second; });
        if (most != covers.end() && most->second >= 2)
            add(element, "covered", Json{{"by", most->first}});
        return seen > 0 || !covers.empty();
    }

    void checkText(const Element &element)
    {
        const QWidget *widget = element.widget;
        const std::optional<TextBox> box = textBoxOf(widget);
        if (!box)
            return;
        const QFontMetrics metrics(box->font);
        if (box->wraps) {
            // The lines the text wraps into, the last one's leading left out.
            const int lines = wrappedLineCount(box->text, box->font, box->width);
            const int needed = (lines - 1) * metrics.lineSpacing() + metrics.height();
            if (needed > box->height + tolerance) {
                add(element, "clipped",
                    Json{{"text", box->text}, {"needed", needed}, {"height", box->height}});
                return;
            }
        }
        // Each line against the width; wrapped, a word too long to break.
        int widest = 0;
        const QStringList lines = box->text.split(u'\n');
        for (const QString &line : lines) {
            widest = std::max(widest, box->wraps ? widestWrappedLine(line, box->font, box->width)
                                                 : metrics.horizontalAdvance(line));
        }
        if (widest > box->width + tolerance) {
            add(element, "clipped",
                Json{{"text", box->text}, {"needed", widest}, {"width", box->width}});
            return;
        }
        // A styled button smaller than the text it shows and its padding
        // need: the style sheet's box cuts the text.
        if (const auto *button = qobject_cast<const QPushButton *>(widget);
            button && !box->wraps &&
            QByteArray(widget->style()->metaObject()->className()) == "QStyleSheetStyle") {
            const QSize needed = pushButtonSizeAround(button);
            if (needed.width() > button->width() + tolerance ||
                needed.height() > button->height() + tolerance) {
                add(element, "clipped",
                    Json{{"text", box->text},
                         {"needed", needed.width()},
                         {"width", button->width()},
                         {"neededHeight", needed.height()},
                         {"height", button->height()}});
                return;
            }
        }
        if (box->wraps || !box->text.endsWith(ellipsis))
            return;
        // A styled button's text has its box less the padding and border.
        int frame = 0;
        if (const auto *button = qobject_cast<const QPushButton *>(widget))
            frame = std::max(0, button->sizeHint().width() - metrics.horizontalAdvance(box->text) -
                                    (button->width() - box->width));
        const int room = box->width - frame + freeRoomBeside(widget);
        const QString full = fullTextOf(widget, box->text);
        // Without the whole text: room for one more letter is room enough.
        // The whole text needs its advance rounded up, as eliding measures
        // it: rounded down, a chip one pixel short reads as one that fits.
        const int needed = full.isEmpty()
                               ? metrics.horizontalAdvance(box->text) + metrics.height()
                               : int(std::ceil(QFontMetricsF(box->font).horizontalAdvance(full)));
        if (needed <= room)
            add(element, "elided",
                Json{{"text", box->text}, {"full", full}, {"room", room}, {"needed", needed}});
    }

    void checkScreen(const QWidget *widget)
    {
        if (!widget->isWindow() || !qobject_cast<const QDialog *>(widget))
            return;
        const QScreen *screen = widget->screen();
        if (!screen)
            return;
        const QRect frame = widget->frameGeometry();
        const QRect room = screen->availableGeometry();
        if (!room.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(frame))
            _faults.push_back(Json{{"fault", "offscreen"},
                                   {"name", describe(widget)},
                                   {"geometry", rectJson(frame)},
                                   {"by", rectJson(room)}});
    }

    QList<Element> _elements;
    QSet<QString> _reported;
    Json _faults = Json::array();
};

// Watches the resizes of one window's widgets: when the last came, and
// which widgets went back to the size they had two resizes before.
class ResizeWatch : public QObject
{
public:
    explicit ResizeWatch(QWidget *window) : _window(window)
    {
        QApplication::instance()->installEventFilter(this);
        _clock.start();
    }
    ~ResizeWatch() override { QApplication::instance()->removeEventFilter(this); }

    qint64 quietFor() const { return _clock.elapsed() - _last; }
    QStringList swinging(int turns) const
    {
        QStringList names;
        for (auto it = _sizes.cbegin(); it != _sizes.cend(); ++it) {
            if (it->turns >= turns)
                names.append(it->name);
        }
        return names;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Resize || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != _window && !_window->isAncestorOf(widget))
            return false;
        _last = _clock.elapsed();
        Sizes &sizes = _sizes[widget];
        const QSize now = static_cast<QResizeEvent *>(event)->size();
        if (now == sizes.before && now != sizes.last)
            ++sizes.turns;
        sizes.name = describe(widget);
        sizes.before = sizes.last;
        sizes.last = now;
        return false;
    }

private:
    struct Sizes
    {
        QSize before;
        QSize last;
        int turns = 0;
        QString name;
    };
    QWidget *_window;
    QElapsedTimer _clock;
    qint64 _last = 0;
    QHash<const QWidget *, Sizes> _sizes;
};

} // namespace

QCoro::Task<Json> resizeWindow(QWidget *window, QSize size, std::chrono::milliseconds bound)
{
    using namespace std::chrono_literals;
    // A widget that swings between two sizes this often is laying itself out
    // against its own last change.
    constexpr int swings = 6;
    QPointer<QWidget> guard = window;
    ResizeWatch watch(window);
    QElapsedTimer clock;
    clock.start();
    window->resize(size);
    bool settled = false;
    while (guard && clock.elapsed() < bound.count()) {
        co_await QCoro::sleepFor(10ms);
        if (const QStringList names = watch.swinging(swings); !names.isEmpty())
            throw DriverError(
                u"The layout keeps changing on its own: %1."_s.arg(names.join(u", "_s)));
        if (watch.quietFor() >= 40) {
            settled = true;
            break;
        }
    }
    if (!guard)
        throw DriverError(u"The window went away."_s);
    co_return Json{{"settled", settled}, {"ms", clock.elapsed()}};
}

Json layoutFaults()
{
    return Checker().run();
}

QString faultLine(const Json &fault)
{
    QString line = fault.value("fault", QString()) + u' ' + fault.value("name", QString());
    if (fault.contains("by"))
        line +=
            u" by "_s + QString::fromUtf8(fault["by"].is_string() ? fault["by"].get<std::string>()
                                                                  : fault["by"].dump());
    if (fault.contains("text"))
        line += u" (\""_s + fault.value("text", QString()) + u"\")"_s;
    return line;
}

} // namespace vantrel::test
