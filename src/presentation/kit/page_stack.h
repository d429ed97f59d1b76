// A stack of pages that is only as demanding as the page it shows: the wide
// body's minimum width must not hold the narrow layout wide, and a device
// list's "no devices yet" page must not keep the list as tall as itself once
// the devices are listed (a hidden page keeps the width it last had, so its
// height is stale as well as beside the point).
#pragma once

#include <QStackedWidget>

namespace vantrel {

class PageStack : public QStackedWidget
{
public:
    explicit PageStack(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
};

} // namespace vantrel
