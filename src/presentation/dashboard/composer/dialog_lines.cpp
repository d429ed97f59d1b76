/*
 * Each call builds a label that belongs to `parent`; the fixed plain-text format keeps markup in a
 * file name or error from being rendered as rich text.
 */
#include "presentation/dashboard/composer/dialog_lines.h"

#include "presentation/kit/theme.h"

#include <QLabel>

namespace vantrel {

QLabel *dialogLine(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(TextStyle::small));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace vantrel
