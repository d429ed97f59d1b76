/*
 * Passes on the current page's size hints as its own, and updates the geometry on a page switch
 * because the hints change with the page.
 */
#include "presentation/dashboard/page_stack.h"

#include <QLayout>

namespace vantrel {

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent)
{
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::sizeHint() const
{
    return currentWidget() ? currentWidget()->sizeHint() : QSize();
}

QSize PageStack::minimumSizeHint() const
{
    return currentWidget() ? currentWidget()->minimumSizeHint() : QSize();
}

} // namespace vantrel
