/*
 * Keeps the whole text apart from the shown one, so that each resize cuts it afresh and a wider
 * label gets words back.
 */
#include "presentation/kit/elided_label.h"

#include "presentation/kit/painted_scene.h"

namespace vantrel {

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Ignored, so the layout sets the width whatever the text's length.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == _full && !this->text().isEmpty())
        return;
    _full = text;
    setToolTip(plainToolTip(text));
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(24, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    QString line = _full;
    // A line break would otherwise split the single line.
    line.replace(u'\n', u' ');
    setText(fontMetrics().elidedText(line, Qt::ElideRight, std::max(1, contentsRect().width())));
}

} // namespace vantrel
