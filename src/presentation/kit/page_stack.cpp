/*
 * Answers each size question from the current page alone, and tells the parent layout to ask again
 * when another page is shown.
 */
#include "presentation/kit/page_stack.h"

#include <QLayout>

namespace vantrel {

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent)
{
    // Keeps the inner layout from setting this widget's minimum size itself.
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

bool PageStack::hasHeightForWidth() const
{
    return currentWidget() && currentWidget()->hasHeightForWidth();
}

int PageStack::heightForWidth(int width) const
{
    return hasHeightForWidth() ? currentWidget()->heightForWidth(width) : -1;
}

} // namespace vantrel
