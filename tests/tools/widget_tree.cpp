/*
 * Reads Qt's live widget tree and reports which widgets are visible, how much of a rectangle
 * survives clipping, and what name and text a widget carries. Nothing is cached, so each answer
 * holds only for the moment of the call, and the listed pointers stay owned by Qt.
 */
#include "widget_tree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace vantrel::test {

QList<QWidget *> shownWidgets()
{
    QList<QWidget *> widgets;
    // A dialog with a parent is both a top-level widget and a descendant of its parent's window,
    // so it is met twice; the first place wins, which keeps a modal one in front.
    QSet<QWidget *> seen;
    const auto add = [&](QWidget *widget) {
        if (!seen.contains(widget) && widget->isVisible()) {
            seen.insert(widget);
            widgets.append(widget);
        }
    };
    // A modal dialog first: it is what a person sees on top.
    QList<QWidget *> windows = QApplication::topLevelWidgets();
    if (QWidget *modal = QApplication::activeModalWidget()) {
        windows.removeAll(modal);
        windows.prepend(modal);
    }
    for (QWidget *window : std::as_const(windows)) {
        if (!window->isVisible())
            continue;
        add(window);
        const QList<QWidget *> children = window->findChildren<QWidget *>();
        for (QWidget *child : children)
            add(child);
    }
    return widgets;
}

QRect clippedRect(const QWidget *widget, QRect rect)
{
    QPoint offset;
    // Stops at the window, whose pos() is not relative to a parent's area. A child at (10, 5) in a
    // 100 by 50 parent sees that parent as (-10, -5, 100, 50), so it is cut at x = 90.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        const QWidget *parent = w->parentWidget();
        if (parent)
            rect &= parent->rect().translated(-offset);
    }
    return rect & widget->rect();
}

QRect itemRectInView(const QGraphicsView *view, const QGraphicsObject *item)
{
    // Rounds outward: a span from 10.2 to 20.7 becomes 10 to 21. An item scrolled out of view ends
    // as an empty rectangle.
    const QRect mapped =
        view->viewportTransform().mapRect(item->sceneBoundingRect()).toAlignedRect();
    return mapped & view->viewport()->rect();
}

QString widgetName(const QWidget *widget)
{
    const QVariant key = widget->property("key");
    return key.isValid() ? key.toString() : widget->objectName();
}

QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return edit->toPlainText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return edit->toPlainText();
    if (const auto *box = qobject_cast<const QComboBox *>(widget))
        return box->currentText();
    // A property that exists but is empty still counts, so the accessible name is not used then.
    const QVariant text = widget->property("text");
    if (text.isValid())
        return text.toString();
    return widget->accessibleName();
}

} // namespace vantrel::test
