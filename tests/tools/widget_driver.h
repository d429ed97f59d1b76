// What a scenario's person does to a running program, by the object names
// its views carry: finds a widget, a graphics object inside a graphics
// view's scene, or a painted hotspot of a scene widget or of a shown row of a
// scene list (a chat's timeline); presses and releases the mouse at its
// centre through the window's own event path (so an overlay in the way takes
// the click, as it would from a person, and is reported); types into fields;
// reads what a view shows; and photographs windows.
//
// A selector is a JSON object: {"name": OBJECT NAME} and, for a hotspot of a
// scene widget or scene list, "hotspot": its tooltip. Only what is shown
// counts: hidden layers, offstage windows and items outside their view are
// not found.
#pragma once

#include "platform/errors.h"
#include "platform/json.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

class QGraphicsObject;

namespace vantrel::test {

// A step a person could not take: what was missing, covered or disabled.
class DriverError : public VantrelError
{
public:
    using VantrelError::VantrelError;
};

// Something else lies over the target where it would be pressed.
class CoveredError : public DriverError
{
public:
    using DriverError::DriverError;
};

class WidgetDriver
{
public:
    // What a selector found: a widget; or the view (or scene widget) that
    // shows an item (or a hotspot) and the item itself.
    struct Target
    {
        QPointer<QWidget> widget;
        QPointer<QGraphicsObject> item;
        std::optional<QRect> hotspot;
        // How many shown objects matched; the first is taken.
        int matches = 0;
    };

    std::optional<Target> find(const Json &selector) const;

    // Each throws DriverError when the person could not do it.
    void click(const Json &selector);
    // Clicks the field (giving it the focus) and types the text; "clear"
    // first removes what it holds.
    void type(const Json &selector, const QString &text, bool clear);
    // Presses the left button at the first point, moves through the others
    // with it held and lets go at the last, as a person drags the mouse.
    // Points are fractions of the widget's width and height ([0.5, 0.5] is
    // its centre); the first must show.
    void drag(const Json &selector, const QList<QPointF> &points);
    // A key such as "Return", "Escape" or "Ctrl+A" to the named widget, or to
    // the widget with the focus when no name is given.
    void key(const Json &selector, const QString &key);

    // {"found", "visible", "enabled", "checked", "text", "toolTip", "class",
    // "geometry": [x, y, w, h] in its window}; "found" false when nothing is
    // shown under that name.
    Json read(const Json &selector) const;
    // Whether the condition of a wait holds: "visible", "enabled" or
    // "checked" (a boolean each), "text" (contained in the text), "gone"
    // (nothing shown under that name); with "state" in place of "name", the
    // game summary's value at "path" (a JSON pointer) "equals" the given one,
    // "differs" from it, or "contains" it (an array's element, a text's part);
    // {"any": [CONDITION...]} holds when one does.
    bool holds(const Json &condition) const;
    // The names of everything shown, with their class; only those beginning
    // with `prefix` when it is given.
    Json list(const QString &prefix) const;
    // The window the widget is in, or the widget alone.
    QImage shot(const Json &selector) const;
    // The game summary of the named screen (its scenarioSummary()).
    Json summary(const QString &name) const;

    // The program's main window, photographed when no name is given.
    void setMainWindow(QWidget *window) { _mainWindow = window; }

private:
    // One attempt; throws CoveredError when something lies over the target.
    void clickOnce(const Json &selector);

    QPointer<QWidget> _mainWindow;
};

} // namespace vantrel::test
