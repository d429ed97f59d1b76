#include "presentation/kit/wheel_guard.h"

#include <QEvent>
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace vantrel {

namespace {

class WheelGuard : public QObject
{
public:
    explicit WheelGuard(QWidget *field) : QObject(field) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        const auto *field = qobject_cast<QWidget *>(watched);
        if (field && field->hasFocus())
            return false;
        // Unaccepted, the wheel goes on to the parents: the page scrolls.
        event->ignore();
        return true;
    }
};

} // namespace

void guardWheel(QWidget *field)
{
    if (!field || field->property("wheelGuard").toBool())
        return;
    field->setProperty("wheelGuard", true);
    // A wheel would otherwise give the field focus before it arrives.
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new WheelGuard(field));
}

} // namespace vantrel
