/*
 * Finds what the application shows by object name and acts on it with simulated mouse and key
 * input, or reports its state as JSON. A selector resolves to a target: a widget, a graphics item
 * inside a view, or a painted area given as a rectangle. Targets are looked up anew for each
 * action, because the interface may have changed since the last one. Mouse input goes to the
 * window, not straight to the target, so a press is first checked to land where it is meant to.
 * Problems are thrown as errors, and only a covered target makes a click try again.
 */
#include "widget_driver.h"

#include "widget_tree.h"

#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/scene_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <functional>

using namespace Qt::StringLiterals;

namespace vantrel::test {

namespace {

// Names a widget for error messages, falling back to its class so that an unnamed overlay can
// still be recognised. Null is accepted, because childAt returns it where no child lies.
QString describe(const QWidget *widget)
{
    if (!widget)
        return u"nothing"_s;
    const QString name = widgetName(widget);
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                          : u"\"%1\""_s.arg(name);
}

// Candidate points of a rectangle: its centre first, then a grid over it, so
// that a card half under its neighbour is pressed where it shows.
QList<QPoint> candidatePoints(const QRect &rect)
{
    QList<QPoint> points{rect.center()};
    // Gives 25 grid points, at one to five sixths of each side: a 60 x 30 area at the origin is
    // tried at x 10 to 50 and y 5 to 25. The outer edges are left out.
    constexpr int steps = 6;
    for (int row = 1; row < steps; ++row) {
        for (int column = 1; column < steps; ++column)
            points.append(QPoint(rect.left() + rect.width() * column / steps,
                                 rect.top() + rect.height() * row / steps));
    }
    return points;
}

// A hit on a descendant counts as a hit on the target, for example a label inside a card. A null
// hit does not count.
bool isSelfOrInside(const QWidget *target, const QWidget *hit)
{
    return hit && (hit == target || target->isAncestorOf(hit));
}

Json rectJson(const QRect &rect)
{
    return Json::array({rect.x(), rect.y(), rect.width(), rect.height()});
}

// Presses and releases the left button at the point of the widget's window,
// as the window system would deliver a person's click.
void clickInWindow(QWidget *window, const QPoint &point)
{
    // Only a top-level widget that has been given a native window is sure to have a handle, so
    // callers pass widget->window().
    QWindow *handle = window->windowHandle();
    if (!handle)
        throw DriverError(u"The window is not shown."_s);
    // Moving first lets enter and hover handling run before the press, as with a real pointer.
    QTest::mouseMove(handle, point);
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, point);
}

// A missing name reads as empty, and the callers differ on it: find refuses it, key falls back to
// the focused widget and shot takes the whole window.
QString selectorName(const Json &selector)
{
    return readStringOr(selector, "name");
}

} // namespace

// Walks the shown widgets, keeps the first match as the target and counts them all, so that read
// can reveal an ambiguous name. With a hotspot in the selector only painted areas can match;
// without one, widgets and graphics items do. Finding nothing is an empty result, but a selector
// without a name throws.
std::optional<WidgetDriver::Target> WidgetDriver::find(const Json &selector) const
{
    const QString name = selectorName(selector);
    if (name.isEmpty())
        throw DriverError(u"A selector needs a name."_s);
    const std::optional<QString> hotspot = readOptionalString(selector, "hotspot");
    std::optional<Target> first;
    int matches = 0;
    const auto take = [&](Target target) {
        ++matches;
        if (!first)
            first = std::move(target);
    };
    const QList<QWidget *> widgets = shownWidgets();
    for (QWidget *widget : widgets) {
        if (widgetName(widget) == name) {
            if (!hotspot) {
                take({widget, nullptr, std::nullopt, 0});
                continue;
            }
            // The buttons of such a list are painted, not widgets, so they are looked for in the
            // scene of each row and recognised by their tooltip.
            if (auto *list = qobject_cast<SceneListView *>(widget)) {
                // A row's painted button, in the rows the list shows.
                QWidget *viewport = list->viewport();
                for (int row = 0; list->model() && row < list->model()->rowCount(); ++row) {
                    const QModelIndex index = list->model()->index(row, 0);
                    // Rows scrolled out of the viewport are passed over, since a click could not
                    // reach them.
                    if (!list->visualRect(index).intersects(viewport->rect()))
                        continue;
                    const auto scene = list->sceneDelegate()->scene(index, list->rowWidth());
                    for (int action : scene->focusOrder()) {
                        const SceneHotspot *spot = scene->hotspot(action);
                        // The target is the viewport, because the rectangle is later used in its
                        // coordinates. If several visible rows have this tooltip, the uppermost by
                        // row order wins and the match count rises.
                        if (spot && spot->tooltip == *hotspot)
                            take({viewport, nullptr, list->actionRect(index, action), 0});
                    }
                }
                continue;
            }
            const auto *scene = qobject_cast<SceneWidget *>(widget);
            if (!scene)
                continue;
            for (int action : scene->scene().focusOrder()) {
                const SceneHotspot *spot = scene->scene().hotspot(action);
                // The painted area may have fractional edges; toAlignedRect widens it to whole
                // pixels.
                if (spot && spot->tooltip == *hotspot)
                    take({widget, nullptr, spot->rect.toAlignedRect(), 0});
            }
        }
        if (hotspot)
            continue;
        auto *view = qobject_cast<QGraphicsView *>(widget);
        if (!view || !view->scene())
            continue;
        // The scene lists its topmost items first, so of several items with the same name in one
        // view the one on top becomes the target.
        const QList<QGraphicsItem *> items = view->scene()->items();
        for (QGraphicsItem *item : items) {
            // Null for plain graphics items; only graphics objects carry an object name.
            QGraphicsObject *object = item->toGraphicsObject();
            if (object && object->objectName() == name && object->isVisible() &&
                !itemRectInView(view, object).isEmpty())
                take({view, object, std::nullopt, 0});
        }
    }
    if (first)
        first->matches = matches;
    return first;
}

// Repeats clickOnce while the target is covered, for about three seconds. Other errors, such as a
// missing or disabled target, end it at once.
void WidgetDriver::click(const Json &selector)
{
    // A card in flight or a fading notice may lie over the target for a
    // moment: a person waits for it to pass, then presses.
    QDeadlineTimer patience(std::chrono::seconds(3));
    for (;;) {
        try {
            clickOnce(selector);
            return;
        } catch (const CoveredError &) {
            // Checked after an attempt, so at least one is made, and the error passed on is from
            // the latest attempt and names what is in the way.
            if (patience.hasExpired())
                throw;
        }
        // Waits with the event loop running, so that the animation in the way can move on.
        QTest::qWait(50);
    }
}

// Makes one attempt: find the target, scroll it into view, choose a point where it is really on
// top, and press there through the window. The check before the press matters because Qt gives the
// click to whatever lies at that point.
void WidgetDriver::clickOnce(const Json &selector)
{
    const QString name = selectorName(selector);
    std::optional<Target> target = find(selector);
    if (!target)
        throw DriverError(u"Nothing named \"%1\" is shown."_s.arg(name));
    QWidget *widget = target->widget;
    if (!widget->isEnabled() || (target->item && !target->item->isEnabled()))
        throw DriverError(u"\"%1\" is disabled."_s.arg(name));
    // A person scrolls what they want to press into view first.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        // Every enclosing scroll area is adjusted, the innermost first, so nested ones work as
        // well.
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(widget, 0, 0);
    }
    QWidget *window = widget->window();
    std::function<bool(const QPoint &)> hits;
    QRect area;
    if (target->item) {
        auto *view = static_cast<QGraphicsView *>(widget);
        QGraphicsObject *item = target->item;
        area = itemRectInView(view, item);
        if (area.isEmpty()) {
            view->ensureVisible(item, 0, 0);
            area = itemRectInView(view, item);
        }
        QWidget *viewport = view->viewport();
        area = clippedRect(viewport, area);
        hits = [view, viewport, item, window](const QPoint &point) {
            // An item needs two checks: it or one of its children must be topmost within the
            // scene, and the viewport must not lie under another widget of the window.
            QGraphicsItem *top = view->itemAt(point);
            if (!top || (top != item && !item->isAncestorOf(top)))
                return false;
            return isSelfOrInside(viewport, window->childAt(viewport->mapTo(window, point)));
        };
        // The area and its points are in viewport coordinates, so the mapping to the window below
        // must start from the viewport.
        widget = viewport;
    } else {
        area = clippedRect(widget, target->hotspot.value_or(widget->rect()));
        hits = [widget, window](const QPoint &point) {
            // childAt reports only children and gives null on the window's bare surface, so a
            // target that is the window itself would fail the test there.
            if (widget == window)
                return true;
            return isSelfOrInside(widget, window->childAt(widget->mapTo(window, point)));
        };
    }
    if (area.isEmpty())
        throw DriverError(u"\"%1\" is not on screen."_s.arg(name));
    const QList<QPoint> points = candidatePoints(area);
    for (const QPoint &point : points) {
        if (hits(point)) {
            clickInWindow(window, widget->mapTo(window, point));
            return;
        }
    }
    // No point was free. The error names what lies over the centre, even if other points are
    // hidden by something else.
    const QPoint centre = widget->mapTo(window, area.center());
    throw CoveredError(u"\"%1\" is covered by %2."_s.arg(name, describe(window->childAt(centre))));
}

// Clicks the field to give it focus, then sends the text character by character to the widget that
// took the focus.
void WidgetDriver::type(const Json &selector, const QString &text, bool clear)
{
    click(selector);
    // Looked up again because the click may have rebuilt or removed the field.
    const std::optional<Target> target = find(selector);
    if (!target)
        throw DriverError(u"The field went away."_s);
    QWidget *field = target->widget;
    QWidget *focused = QApplication::focusWidget();
    // The named widget may only wrap the real editor; if focus went to something inside it, the
    // keys go there.
    QWidget *receiver = isSelfOrInside(field, focused) ? focused : field;
    if (clear) {
        // Select all and Backspace pass through the editor's own key handling, so it reacts as it
        // would to a person clearing it.
        QTest::keyClick(receiver, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(receiver, Qt::Key_Backspace);
    }
    // QTest types plain ASCII only; anything else (an emoji, a Chinese word)
    // arrives as the text of a key press, as an input method delivers it.
    for (qsizetype i = 0; i < text.size();) {
        // Characters beyond the basic plane, such as most emoji, take two UTF-16 units. Both must
        // travel in one event, or the field would receive two broken halves.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        if (character.size() == 1 && character.at(0).unicode() < 0x80) {
            QTest::keyClick(receiver, character.at(0).toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(receiver, &release);
    }
}

// Takes points as fractions of the widget's size. Graphics items and hotspots are refused, and
// only the start must be uncovered: the points after it may pass over other widgets.
void WidgetDriver::drag(const Json &selector, const QList<QPointF> &points)
{
    const QString name = selectorName(selector);
    if (points.size() < 2)
        throw DriverError(u"A drag needs two points at least."_s);
    const std::optional<Target> target = find(selector);
    if (!target || target->item || target->hotspot)
        throw DriverError(u"No widget named \"%1\" is shown."_s.arg(name));
    QWidget *widget = target->widget;
    if (!widget->isEnabled())
        throw DriverError(u"\"%1\" is disabled."_s.arg(name));
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(widget, 0, 0);
    }
    QWidget *window = widget->window();
    QWindow *handle = window->windowHandle();
    if (!handle)
        throw DriverError(u"The window is not shown."_s);
    const QRect rect = widget->rect();
    const auto at = [&](const QPointF &fraction) {
        // In a widget 200 pixels wide, 0.5 gives x 100, while 1.0 gives 200 and is held to 199,
        // the last pixel inside. Fractions outside 0 to 1 end at the nearest edge.
        const QPoint inside(qBound(0, int(rect.width() * fraction.x()), rect.width() - 1),
                            qBound(0, int(rect.height() * fraction.y()), rect.height() - 1));
        return widget->mapTo(window, inside);
    };
    const QPoint start = at(points.first());
    // Unlike click, this neither tries other points nor waits for the cover to pass.
    if (!isSelfOrInside(widget, window->childAt(start)))
        throw DriverError(
            u"\"%1\" is covered by %2."_s.arg(name, describe(window->childAt(start))));
    QTest::mouseMove(handle, start);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
    // Small steps between the points, as a hand moves the mouse.
    QPoint last = start;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPoint next = at(points.at(i));
        constexpr int steps = 8;
        for (int step = 1; step <= steps; ++step) {
            // Multiplying before dividing makes the eighth step land exactly on the next point:
            // over 40 pixels the steps are 5, 10 and so on up to 40.
            const QPoint point = last + (next - last) * step / steps;
            QTest::mouseMove(handle, point);
        }
        last = next;
    }
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, last);
}

// Sends the key to the named target, else to the focused widget, else to the active window. It
// does not click, so a named target receives the key even without focus.
void WidgetDriver::key(const Json &selector, const QString &key)
{
    QWidget *receiver = QApplication::focusWidget();
    if (!selectorName(selector).isEmpty()) {
        const std::optional<Target> target = find(selector);
        if (!target)
            throw DriverError(u"Nothing named \"%1\" is shown."_s.arg(selectorName(selector)));
        // For a graphics item this is the view that shows it, since the key is sent to a widget.
        receiver = target->widget;
    }
    if (!receiver)
        receiver = QApplication::activeWindow();
    if (!receiver)
        throw DriverError(u"No widget takes the key."_s);
    const QKeySequence sequence(key);
    if (sequence.isEmpty())
        throw DriverError(u"Unknown key \"%1\"."_s.arg(key));
    // Only the first combination of a sequence is pressed: "Ctrl+K, Ctrl+C" sends just Ctrl+K.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(receiver, combination.key(), combination.keyboardModifiers());
}

// Describes the target without changing it. A missing target is an answer, not an error, so that
// conditions can wait for something to appear or go; "visible" is always true otherwise, because
// find returns only what is shown.
Json WidgetDriver::read(const Json &selector) const
{
    const std::optional<Target> target = find(selector);
    if (!target)
        return Json{{"found", false}};
    const QWidget *widget = target->widget;
    const QWidget *window = widget->window();
    Json result{{"found", true}, {"matches", target->matches}, {"visible", true}};
    if (target->item) {
        const auto *view = static_cast<const QGraphicsView *>(widget);
        const QGraphicsObject *item = target->item;
        const QRect rect = itemRectInView(view, item);
        // An item gets its input through the view, so a disabled view disables it too.
        result["enabled"] = item->isEnabled() && view->isEnabled();
        result["text"] = item->property("text").toString();
        result["class"] = item->metaObject()->className();
        result["geometry"] =
            rectJson(QRect(view->viewport()->mapTo(window, rect.topLeft()), rect.size()));
        return result;
    }
    const QRect rect = target->hotspot.value_or(widget->rect());
    result["enabled"] = widget->isEnabled();
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    // Widgets that are not buttons can offer a "checked" property of their own; without one this
    // reads false.
    result["checked"] = button ? button->isChecked() : widget->property("checked").toBool();
    result["text"] = target->hotspot ? readString(selector, "hotspot") : textOf(widget);
    result["toolTip"] = widget->toolTip();
    result["class"] = widget->metaObject()->className();
    // Geometry is relative to the widget's window, whichever kind of target was found.
    result["geometry"] = rectJson(QRect(widget->mapTo(window, rect.topLeft()), rect.size()));
    return result;
}

// Tests one condition, in a fixed order: "any" outranks "state", which outranks a plain selector.
// Errors from the lookup pass through, and in "any" they also end the search before the later
// alternatives are tried.
bool WidgetDriver::holds(const Json &condition) const
{
    if (const Json *any = readOptionalArray(condition, "any")) {
        for (const Json &one : *any) {
            if (holds(one))
                return true;
        }
        return false;
    }
    if (const auto state = readOptionalString(condition, "state")) {
        const Json shown = summary(*state);
        // The path is a JSON pointer such as "/players/0"; an empty one means the whole summary.
        const Json::json_pointer pointer(readStringOr(condition, "path").toStdString());
        // A missing value fails every comparison, even "differs", so a condition cannot hold
        // before the value exists.
        if (!shown.contains(pointer))
            return false;
        const Json &value = shown.at(pointer);
        if (condition.contains("differs"))
            return value != condition["differs"];
        if (condition.contains("contains")) {
            const Json &part = condition["contains"];
            // In an array one whole element must equal the part; in a string a substring is
            // enough.
            if (value.is_array())
                return std::find(value.begin(), value.end(), part) != value.end();
            return value.is_string() && part.is_string() &&
                   value.get<QString>().contains(part.get<QString>());
        }
        // With nothing to compare, it is enough that the path exists.
        return !condition.contains("equals") || value == condition["equals"];
    }
    const Json shown = read(condition);
    if (readOptionalBool(condition, "gone").value_or(false))
        return !shown["found"].get<bool>();
    // Something that is not shown satisfies only a condition with "visible" set to false.
    if (!shown["found"].get<bool>())
        return !readOptionalBool(condition, "visible").value_or(true);
    for (const char *key : {"visible", "enabled", "checked"}) {
        const std::optional<bool> wanted = readOptionalBool(condition, key);
        // A key missing from the reading defaults to the opposite of what is wanted and so fails:
        // a graphics item has no "checked", and asking for false does not hold either.
        if (wanted && shown.value(key, !*wanted) != *wanted)
            return false;
    }
    // A case-sensitive substring test, so "Play" also holds for "Play again".
    if (const auto text = readOptionalString(condition, "text"))
        return shown["text"].get<QString>().contains(*text);
    return true;
}

// Lists widgets and the graphics items in their views. A name that occurs several times appears
// once, with the class of its first bearer; an empty prefix admits every named one.
Json WidgetDriver::list(const QString &prefix) const
{
    Json names = Json::array();
    QSet<QString> listed;
    const auto add = [&](const QString &name, const char *className) {
        if (name.isEmpty() || !name.startsWith(prefix) || listed.contains(name))
            return;
        listed.insert(name);
        names.push_back(Json{{"name", name}, {"class", className}});
    };
    const QList<QWidget *> widgets = shownWidgets();
    for (QWidget *widget : widgets) {
        add(widgetName(widget), widget->metaObject()->className());
        auto *view = qobject_cast<QGraphicsView *>(widget);
        if (!view || !view->scene())
            continue;
        const QList<QGraphicsItem *> items = view->scene()->items();
        for (QGraphicsItem *item : items) {
            QGraphicsObject *object = item->toGraphicsObject();
            if (object && object->isVisible() && !itemRectInView(view, object).isEmpty())
                add(object->objectName(), object->metaObject()->className());
        }
    }
    return names;
}

QImage WidgetDriver::shot(const Json &selector) const
{
    if (selectorName(selector).isEmpty()) {
        // An open modal dialog is a window of its own and would be missing from a picture of the
        // main window, so it is preferred.
        QWidget *window = QApplication::activeModalWidget();
        if (!window)
            window = _mainWindow;
        if (!window)
            throw DriverError(u"No window is shown."_s);
        return window->grab().toImage();
    }
    const std::optional<Target> target = find(selector);
    if (!target)
        throw DriverError(u"Nothing named \"%1\" is shown."_s.arg(selectorName(selector)));
    if (target->item) {
        auto *view = static_cast<QGraphicsView *>(target->widget.data());
        // Cut from the picture of the viewport, so neighbours overlapping the item show as well.
        return view->viewport()->grab(itemRectInView(view, target->item)).toImage();
    }
    // A rectangle with size -1 x -1 makes grab take the whole widget.
    return target->widget->grab(target->hotspot.value_or(QRect(QPoint(), QSize(-1, -1)))).toImage();
}

// Asks the target for its state by calling scenarioSummary by name, so this driver needs to know
// none of the classes that provide it.
Json WidgetDriver::summary(const QString &name) const
{
    const std::optional<Target> target = find(Json{{"name", name}});
    if (!target)
        throw DriverError(u"Nothing named \"%1\" is shown."_s.arg(name));
    QObject *object = target->item ? static_cast<QObject *>(target->item.data())
                                   : static_cast<QObject *>(target->widget.data());
    QJsonObject shown;
    // Returns false when the object has no such invokable method. The direct call has finished
    // when this returns, so the result can be used at once.
    if (!QMetaObject::invokeMethod(object, "scenarioSummary", Qt::DirectConnection,
                                   Q_RETURN_ARG(QJsonObject, shown)))
        throw DriverError(u"\"%1\" describes no game."_s.arg(name));
    // QJsonObject and Json are unrelated types, so the summary crosses over as text.
    return parseJson(QJsonDocument(shown).toJson(QJsonDocument::Compact));
}

} // namespace vantrel::test
