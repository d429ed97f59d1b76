// A turn of the mouse wheel delivered as the window system delivers it: a
// spontaneous event, so what the widget under the pointer leaves unaccepted
// goes on to its parents (the page scrolls).
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace vantrel::test {

// `notches` steps of the wheel (negative: towards the user, scrolling down)
// over the middle of `widget`.
inline void turnWheel(QWidget *widget, int notches)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, QPointF(widget->mapToGlobal(at.toPoint())), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify(), not sendEvent(), which would take the event for a synthetic one.
    QApplication::instance()->notify(widget, &event);
}

} // namespace vantrel::test
