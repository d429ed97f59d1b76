/*
 * Remembers whether a key or a pointer was pressed last, using one event filter on the whole
 * application. When that changes or focus moves, the affected widgets get their outline property
 * updated, and those under a style sheet are polished again. The filter is created on first use,
 * needs a QApplication, and starts with the pointer leading.
 */
#include "presentation/kit/focus_outline.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace vantrel {

namespace {

class FocusInput : public QObject
{
public:
    explicit FocusInput(QApplication *application) : QObject(application)
    {
        application->installEventFilter(this);
        // The widget gaining focus is marked at once. The one losing it is checked again from the
        // event loop, so it keeps its mark if focus has come back by then, and the call is dropped
        // if it was deleted.
        connect(application, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            // Queued: the widget losing focus may be going away.
            if (old)
                QMetaObject::invokeMethod(
                    old, [old] { mark(old, old->hasFocus() && keyboardLeadsFocus()); },
                    Qt::QueuedConnection);
            mark(now, _keyboard);
        });
    }

    bool keyboard() const { return _keyboard; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            lead(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            lead(false);
            break;
        default:
            break;
        }
        // The filter only listens; returning true would swallow the input.
        return false;
    }

private:
    void lead(bool keyboard)
    {
        if (_keyboard == keyboard)
            return;
        _keyboard = keyboard;
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            return;
        mark(focused, keyboard);
        // Painted controls don't read the property, so they need a repaint to ask again. A scroll
        // area paints its content on the viewport, which has to be updated separately.
        focused->update();
        if (auto *area = qobject_cast<QAbstractScrollArea *>(focused))
            area->viewport()->update();
    }

    // Style sheets read the property: a change takes a new polish.
    static void mark(QWidget *widget, bool shown)
    {
        if (!widget || widget->property(focusOutlineProperty).toBool() == shown)
            return;
        widget->setProperty(focusOutlineProperty, shown);
        if (!widget->style()->inherits("QStyleSheetStyle"))
            return;
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }

    bool _keyboard = false;
};

// The application owns the filter; the guarded pointer turns null when it is deleted with the
// application.
QPointer<FocusInput> &instance()
{
    static QPointer<FocusInput> input;
    return input;
}

} // namespace

void followFocusInput()
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!instance() && application)
        instance() = new FocusInput(application);
}

bool keyboardLeadsFocus()
{
    followFocusInput();
    return instance() && instance()->keyboard();
}

bool showsFocusOutline(const QWidget *widget)
{
    return widget && widget->hasFocus() && keyboardLeadsFocus();
}

} // namespace vantrel
