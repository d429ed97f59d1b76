// A stack of pages that is only as demanding as the page it shows: the wide
// body's minimum width must not hold the narrow layout wide.
#pragma once

#include <QStackedWidget>

namespace vantrel {

class PageStack : public QStackedWidget
{
public:
    explicit PageStack(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace vantrel
