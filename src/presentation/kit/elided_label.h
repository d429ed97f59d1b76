// One line of plain text cut with an ellipsis to the width it is given; the
// whole text stays available as its tooltip.
#pragma once

#include <QLabel>

namespace vantrel {

class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return _full; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString _full;
};

} // namespace vantrel
