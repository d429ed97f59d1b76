// What the scenario driver and the layout check both read of the shown
// widget tree: the widgets of the visible windows, the names people find
// them by, and the parts of them and of scene items that show.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QGraphicsObject;
class QGraphicsView;
class QWidget;

namespace vantrel::test {

// Every widget of the visible windows, parents before children, each once;
// a modal dialog's first.
QList<QWidget *> shownWidgets();

// The part of `rect` (in the widget's coordinates) its parents let show.
QRect clippedRect(const QWidget *widget, QRect rect);

// The item's part inside its view's viewport, in viewport coordinates.
QRect itemRectInView(const QGraphicsView *view, const QGraphicsObject *item);

// The name a person's step finds a widget by: its object name, or its "key"
// where a view keeps the key apart from an object name its style sheet uses.
QString widgetName(const QWidget *widget);

// The text a widget shows: a label's, a button's, a field's, a "text"
// property, or else its accessible name.
QString textOf(const QWidget *widget);

} // namespace vantrel::test
